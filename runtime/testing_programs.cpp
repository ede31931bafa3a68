#include "runtime/testing_programs.h"

#include <sstream>
#include <string_view>

namespace fps {
namespace {

// Space-separated words of the build's cross-compiling emulator; empty for a native build.
constexpr std::string_view kEmulator = FPS_EMULATOR;
// The folder of the build's own programs.
constexpr std::string_view kBinDir = FPS_BUILD_BIN_DIR;

}  // namespace

std::vector<std::string> program_argv(std::vector<std::string> argv) {
  if (kEmulator.empty() || argv.empty()) return argv;
  const std::string& program = argv.front();
  if (!program.starts_with(kBinDir) || program.size() <= kBinDir.size() || program[kBinDir.size()] != '/') {
    return argv;
  }
  std::vector<std::string> out;
  std::istringstream words{std::string(kEmulator)};
  for (std::string word; words >> word;) out.push_back(word);
  out.insert(out.end(), argv.begin(), argv.end());
  return out;
}

}  // namespace fps
