#pragma once
// The floors of the tree as rules on #include lines: which folder may include which, and
// where a field library's header may appear. The layering test reads every include of the
// source folders and checks it here.

#include <optional>
#include <string>
#include <string_view>

namespace fps::layering {

// Why `file` (a path from the repository root, such as "mediation/adscaller.cpp") may not
// include `target` (what the include names: "adapters/fb_event_handler.h" for a quoted
// include, "SDL2/SDL.h" for one in angle brackets); nothing when it may.
std::optional<std::string> include_violation(std::string_view file, std::string_view target, bool angled);

}  // namespace fps::layering
