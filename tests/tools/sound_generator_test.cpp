// The build's sound generator: the same list gives the same files byte for byte, each as
// long as its line says, and a list it cannot follow stops the build with a reason.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "runtime/testing.h"
#include "runtime/testing_programs.h"

namespace fps {
namespace {

std::string quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs the generator (under the emulator in a cross build) and returns its exit status.
int generate(const std::string& list, const std::string& out_dir, const std::string& err_file) {
  std::string command;
  for (const std::string& word : program_argv({std::string(FPS_BIN_DIR) + "/sound_generator", list, out_dir})) {
    command += quoted(word) + " ";
  }
  command += "2>" + quoted(err_file);
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SoundGenerator, TheSameListGivesTheSameFilesAtTheirLengths) {
  TempFolder folder;
  const std::string list = std::string(FPS_SOURCE_DIR) + "/assets/sounds/sounds.txt";
  const std::string first = folder.path() + "/first", second = folder.path() + "/second";
  std::filesystem::create_directories(first);
  std::filesystem::create_directories(second);
  ASSERT_EQ(generate(list, first, folder.path() + "/err"), 0) << bytes_of(folder.path() + "/err");
  ASSERT_EQ(generate(list, second, folder.path() + "/err"), 0);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(first)) {
    ++files;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const std::string a = bytes_of(entry.path().string());
    EXPECT_EQ(a, bytes_of(second + "/" + name));
    ASSERT_GT(a.size(), 44u);
    EXPECT_EQ(a.substr(0, 4), "RIFF");
    EXPECT_EQ(a.substr(8, 8), "WAVEfmt ");
  }
  EXPECT_GE(files, 8);
  // A 0.15 s clip at 44100 Hz, 16 bits: 6615 samples after the 44-byte header.
  EXPECT_EQ(bytes_of(first + "/hit.wav").size(), 44u + 2u * 6615u);
}

TEST(SoundGenerator, AListItCannotFollowIsAnErrorWithItsLine) {
  TempFolder folder;
  struct Case {
    const char* list;
    const char* error;
  };
  const Case cases[] = {
      {"click 0.2\nbuzz 1\n", "line 2: no recipe for \"buzz\""},
      {"click\n", "line 1: needs <name> <seconds>"},
      {"click -1\n", "line 1: needs <name> <seconds>"},
      {"# nothing\n", "names no sound"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    const std::string list = folder.path() + "/list.txt";
    std::ofstream(list) << c.list;
    EXPECT_EQ(generate(list, folder.path(), folder.path() + "/err"), 1);
    EXPECT_NE(bytes_of(folder.path() + "/err").find(c.error), std::string::npos) << bytes_of(folder.path() + "/err");
  }
}

}  // namespace
}  // namespace fps
