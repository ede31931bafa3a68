#pragma once
// Starting this build's own programs (fps-game, adconfig) from tests. A cross build's
// programs are for another CPU and run under the emulator the build names (qemu's user
// emulation of aarch64); a native build runs them as they are. Host programs (nginx, Xvfb)
// always run as they are.

#include <string>
#include <vector>

namespace fps {

// `argv` with the emulator's words put before it when argv[0] is a program of this build's
// bin folder and the build is a cross build; otherwise `argv` unchanged.
std::vector<std::string> program_argv(std::vector<std::string> argv);

}  // namespace fps
