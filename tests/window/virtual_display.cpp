/*
 * Starts an Xvfb server for the tests and runs the game as a child process, handing back its exit
 * code and what it wrote to stderr. The constructor sets the display's name as its last step, so
 * each early return leaves ok() false with a reason in why(). run_game knows the display only by
 * its name and blocks until the game ends, so the VirtualDisplay must stay alive for the whole
 * call.
 */
#include "tests/window/virtual_display.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "runtime/testing_programs.h"

extern char** environ;

namespace fps::window_test {
namespace {

constexpr int kStartMilliseconds = 20000;  // how long Xvfb may take to name its display

std::string find_on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::filesystem::path candidate = std::filesystem::path(dir) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

// The result borrows the strings' buffers, so they must outlive it and stay unchanged until the
// spawn is done. The closing null is how posix_spawn finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

VirtualDisplay::VirtualDisplay() {
  const std::string xvfb = find_on_path("Xvfb");
  if (xvfb.empty()) {
    why_ = "Xvfb is not installed (Debian package xvfb): window tests skipped";
    return;
  }
  int fds[2];
  if (::pipe(fds) != 0) {
    why_ = "no pipe for Xvfb";
    return;
  }
  // -displayfd: Xvfb picks a free display number and writes it to the pipe when ready.
  std::vector<std::string> args = {xvfb,        "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x720x24",
                                   "-nolisten", "tcp"};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child drops only the read end; it must inherit the write end, whose number stands in its
  // arguments.
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  auto argv = pointers(args);
  const int spawned = posix_spawn(&pid_, xvfb.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (spawned != 0) {
    why_ = "cannot start Xvfb";
    // posix_spawn leaves the pid unspecified when it fails, and the destructor signals any pid
    // above 0.
    pid_ = -1;
    ::close(fds[0]);
    return;
  }
  std::string number;
  pollfd waiting{fds[0], POLLIN, 0};
  // The limit applies to each wait for a byte, not to the whole number. With the parent's write
  // end closed, an Xvfb that dies ends the pipe, so read returns 0 at once instead of the wait
  // running out.
  while (::poll(&waiting, 1, kStartMilliseconds) > 0) {
    char c = 0;
    if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  ::close(fds[0]);
  if (number.empty()) {
    why_ = "Xvfb did not start";
    // pid_ is kept, so the destructor still stops and reaps a server that never named its display.
    return;
  }
  name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

ProcessResult run_game(const std::vector<std::string>& args, const std::string& display,
                       const std::vector<std::string>& environment) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // "MESA_GL" has no equals sign on purpose of matching by prefix: it covers both the MESA_GL_
    // and the MESA_GLES_ variables.
    if (entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=") ||
        entry.starts_with("LIBGL_ALWAYS_SOFTWARE=") || entry.starts_with("SDL_AUDIODRIVER=") ||
        entry.starts_with("ASAN_OPTIONS=") || entry.starts_with("MESA_GL")) {
      continue;
    }
    env.push_back(entry);
  }
  // The inherited options were filtered out above and are put back here, so an addition joins
  // them: "a=1" becomes "a=1:detect_leaks=0".
  std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
  if (!display.empty()) {
    env.push_back("DISPLAY=" + display);
    env.push_back("LIBGL_ALWAYS_SOFTWARE=1");
    env.push_back("SDL_AUDIODRIVER=dummy");
    // In sanitizer builds: libdbus (through SDL) and mesa's driver, unloaded at exit, keep a
    // few allocations to the end; the leak check stays on for headless runs.
    asan += std::string(asan.empty() ? "" : ":") + "detect_leaks=0";
  }
  if (!asan.empty()) env.push_back("ASAN_OPTIONS=" + asan);
  for (const std::string& entry : environment) {
    // The name keeps its equals sign, so "DISPLAY=" cannot remove a longer name that starts the
    // same way. Removing the old entry first leaves no duplicate for the game to find.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(env, [&name](const std::string& e) { return e.starts_with(name); });
    env.push_back(entry);
  }
  const std::string binary = std::string(FPS_BIN_DIR) + "/fps-game";
  std::vector<std::string> argv_strings = {binary};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  argv_strings = program_argv(std::move(argv_strings));
  // The process id keeps test processes that run at the same time out of each other's file.
  const std::string err_file =
      std::filesystem::temp_directory_path() / ("fps-window-err-" + std::to_string(::getpid()));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  auto argv = pointers(argv_strings);
  auto envp = pointers(env);
  pid_t pid = -1;
  ProcessResult result;
  // Starts the first word of the list, which need not be the game itself once program_argv has
  // been over it. The exit code stays -1 when the start fails, and is -1 too when a signal ended
  // the game.
  if (posix_spawn(&pid, argv_strings.front().c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  // Read only after waitpid, when the game has written all it will.
  std::ifstream in(err_file);
  std::ostringstream text;
  text << in.rdbuf();
  result.stderr_text = text.str();
  std::filesystem::remove(err_file);
  return result;
}

std::string screenshot_folder() {
  const std::filesystem::path folder = std::filesystem::path(FPS_BIN_DIR).parent_path() / "window_screenshots";
  std::filesystem::create_directories(folder);
  return folder.string();
}

}  // namespace fps::window_test
