// The window's libraries (SDL2, SDL2_ttf, libepoxy) come with the window backend module
// (libfps_window.so), which the game loads only to open a window: a headless session never
// maps them, and a game whose module is missing runs headless with one line saying why.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/child_process.h"
#include "tests/e2e/game_process.h"

namespace fps::e2e {
namespace {

// Sets (or, with no value, unsets) an environment variable for the children this test starts.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// What the dynamic loader traced of every file it mapped (LD_DEBUG=files, one file per
// process under `prefix`).
std::string loader_trace(const std::string& folder, const std::string& prefix) {
  std::string text;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(prefix)) text += read_text(entry.path().string());
  }
  return text;
}

struct HeadlessCase {
  std::string name;
  std::vector<std::string> args;
  std::optional<std::string> display;  // DISPLAY for the session (none: unset)
};

TEST(WindowModuleTest, HeadlessSessionsNeverMapTheWindowLibraries) {
  const std::vector<HeadlessCase> cases = {
      {"headless asked for", {"--headless"}, ":0"},
      {"no display named", {}, std::nullopt},
  };
  for (const HeadlessCase& c : cases) {
    GameRunner runner;
    std::ofstream(runner.folder() + "/short.script") << "wait 1\n";
    ScopedEnv display("DISPLAY", c.display);
    ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    ScopedEnv debug("LD_DEBUG", "files");
    ScopedEnv output("LD_DEBUG_OUTPUT", runner.folder() + "/loader");
    std::vector<std::string> args = {"--fresh", "--script", runner.folder() + "/short.script"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    GameRun run = runner.run_raw(args);
    EXPECT_EQ(run.exit_code, 0) << c.name << ": " << run.stderr_text;
    EXPECT_EQ(run.stderr_text.find("no window"), std::string::npos) << c.name << ": " << run.stderr_text;
    const std::string trace = loader_trace(runner.folder(), "loader");
    // The trace names what the game does need, so its silence about the window means something.
    EXPECT_NE(trace.find("libsqlite3"), std::string::npos) << c.name << ": the loader traced nothing";
    for (const char* library : {"libSDL2", "libepoxy", "libfps_window"}) {
      EXPECT_EQ(trace.find(library), std::string::npos) << c.name << " mapped " << library;
    }
  }
}

TEST(WindowModuleTest, AMissingModuleLeavesTheGameHeadlessWithOneLine) {
  // The game on its own in a folder without the module beside it: inside the build's bin
  // folder, so that a cross build runs it under its emulator as it does the build's programs.
  GameRunner runner;
  const std::filesystem::path bin =
      std::filesystem::path(FPS_BIN_DIR) / ("window-module-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(bin);
  struct Removal {
    std::filesystem::path path;
    ~Removal() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } removal{bin};
  const std::filesystem::path game = bin / "fps-game";
  std::error_code ec;
  std::filesystem::create_hard_link(std::string(FPS_BIN_DIR) + "/fps-game", game, ec);
  if (ec) std::filesystem::copy_file(std::string(FPS_BIN_DIR) + "/fps-game", game);
  std::ofstream(runner.folder() + "/short.script") << "wait 1\n";

  // A display is named, so the game tries the window (the module is looked for before SDL
  // would ever ask the display).
  ScopedEnv display("DISPLAY", ":0");
  const std::string err = runner.folder() + "/stderr";
  const int status = run_child({game.string(), "--fresh", "--assets", std::string(FPS_BIN_DIR) + "/../StreamingAssets",
                                "--script", runner.folder() + "/short.script", "--log", runner.folder() + "/log"},
                               {{2, err}, {1, "/dev/null"}});
  const std::string text = read_text(err);
  EXPECT_EQ(status, 0) << text;
  // One line says why, then the session's summary as at the end of any session.
  const std::string first = text.substr(0, text.find('\n') + 1);
  const std::string head = "fps-game: no window (cannot load the window backend: ";
  ASSERT_TRUE(first.starts_with(head)) << text;
  EXPECT_NE(first.find("libfps_window.so"), std::string::npos) << text;
  EXPECT_TRUE(first.ends_with("), running headless\n")) << text;
  EXPECT_EQ(text.find("window", first.size()), std::string::npos) << text;
  EXPECT_TRUE(text.substr(first.size()).starts_with("Session summary")) << text;
  // And the session ran, headless.
  EXPECT_NE(read_text(runner.folder() + "/log").find("scene: load \"menu\""), std::string::npos);
}

}  // namespace
}  // namespace fps::e2e
