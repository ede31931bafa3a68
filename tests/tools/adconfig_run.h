#pragma once
// Runs the built adconfig as a user does, for the tests of its commands: standard output
// read back, standard error through a file (so it is never a terminal), the exit status.

#include <string>
#include <vector>

namespace fps::testing {

struct AdconfigRun {
  int exit_code = -1;  // -1: it did not start or did not exit
  std::string out;
  std::string err;
};

// build/bin/adconfig with `args`; its stderr is written to `err_file` on the way.
AdconfigRun run_adconfig(const std::vector<std::string>& args, const std::string& err_file);

}  // namespace fps::testing
