#pragma once
// Where the tool's pass phrase comes from. Never from a command-line value: those end up in
// shell histories, process lists and build logs. The pass phrase is never printed either.

#include <optional>
#include <string>

#include "platform/result.h"

namespace fps::tool {

// The environment variable that carries the pass phrase.
inline constexpr const char* kPassPhraseVariable = "FPS_CONFIG_PASSPHRASE";

// The first line of `file` (its line break, "\n" or "\r\n", stripped; at most 1 KiB, and
// nothing after it is read) when a file is given; otherwise the environment variable. Fails
// when neither gives a non-empty pass phrase; the error never repeats the file's name.
Result<std::string> read_pass_phrase(const std::optional<std::string>& file);

}  // namespace fps::tool
