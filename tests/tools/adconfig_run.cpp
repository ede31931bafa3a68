/*
 * Runs adconfig through the shell and hands back its stdout, stderr and exit code; each word is
 * quoted first, so the shell changes none of them.
 */
#include "tests/tools/adconfig_run.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "runtime/testing_programs.h"

namespace fps::testing {
namespace {

std::string quoted(const std::string& word) {
  std::string out = "'";
  // A single quote cannot stand inside single quotes, so it closes them, adds an escaped one and
  // reopens: it's becomes 'it'\''s'.
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

AdconfigRun run_adconfig(const std::vector<std::string>& args, const std::string& err_file) {
  // Under an emulator in a cross build, the emulator's words come first.
  std::string command;
  for (const std::string& word : program_argv({std::string(FPS_BIN_DIR) + "/adconfig"})) command += quoted(word) + " ";
  for (const std::string& arg : args) command += " " + quoted(arg);
  command += " 2>" + quoted(err_file);
  AdconfigRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
  const int status = ::pclose(pipe);
  // A shell killed by a signal has no exit code, so -1 is given.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream err(err_file);
  std::stringstream text;
  text << err.rdbuf();
  run.err = text.str();
  return run;
}

}  // namespace fps::testing
