/*
 * Runs one program at a time to its end with chosen outputs sent to files, and reads such files
 * back whole. run_child chains start_child and wait_child and skips the wait when the start
 * failed.
 */
#include "tests/e2e/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "runtime/testing_programs.h"

extern char** environ;

namespace fps::e2e {

pid_t start_child(const std::vector<std::string>& program, const std::vector<Redirect>& outputs) {
  if (program.empty()) return -1;
  const std::vector<std::string> argv = program_argv(program);
  std::vector<char*> words;
  // These pointers reach into argv's own strings, so argv must stay alive and unchanged until
  // posix_spawn returns.
  for (const auto& arg : argv) words.push_back(const_cast<char*>(arg.c_str()));
  words.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (const Redirect& output : outputs) {
    posix_spawn_file_actions_addopen(&actions, output.fd, output.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, words.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

int wait_child(pid_t pid) {
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
  // A normal exit(1) gives 1, while death by signal 9 gives 128 + 9 = 137, so a crash is not
  // mistaken for an ordinary small status.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int run_child(const std::vector<std::string>& argv, const std::vector<Redirect>& outputs) {
  const pid_t pid = start_child(argv, outputs);
  return pid < 0 ? -1 : wait_child(pid);
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace fps::e2e
