#pragma once
// Programs the sessions run as child processes (the game, the publisher's tool, nginx), and
// reading back the files they wrote.

#include <sys/types.h>

#include <string>
#include <vector>

namespace fps::e2e {

// One output of the child sent to a file: `fd` 1 or 2 into `path` (created or emptied;
// "/dev/null" drops it). Outputs not named stay those of the test.
struct Redirect {
  int fd;
  std::string path;
};

// Starts `argv[0]` (a path) with `argv` as its arguments and the test's environment; the
// child's id, or -1 when it could not start.
pid_t start_child(const std::vector<std::string>& argv, const std::vector<Redirect>& outputs = {});
// Waits for the child to end: its exit status, 128 + the signal when a signal ended it, -1
// when there is no such child.
int wait_child(pid_t pid);
// Starts the child and waits for it; -1 when it could not start.
int run_child(const std::vector<std::string>& argv, const std::vector<Redirect>& outputs = {});

// The bytes of the file at `path`; empty when it cannot be read.
std::string read_text(const std::string& path);

}  // namespace fps::e2e
