#pragma once
// The diagnostic log: one line per event. Lines go to stderr and to the running
// runtime's capture, which tests read.

#include <string_view>

namespace fps {

void log(std::string_view text);

}  // namespace fps
