// adconfig: the publisher's tool for configuration documents. See kMainHelp for what it does;
// this file dispatches to the commands and turns their errors into the one-line report.

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/adconfig/commands.h"

namespace {

using fps::Status;
using fps::tool::Arguments;
using fps::tool::CommonOptions;

// One line, whatever the error text holds.
void report(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::fflush(stdout);
  std::fprintf(stderr, "adconfig: %s\n", text.c_str());
}

Status run(Arguments& args) {
  CommonOptions common;
  while (args.at_option()) {
    if (args.take_option("--help") || args.take_option("-h")) {
      if (Status flag = args.refuse_value("--help"); !flag) return fps::Error{flag.error()};
      std::fputs(fps::tool::kMainHelp, stdout);
      return fps::ok_status();
    }
    if (args.take_option("--pass-phrase-file")) {
      fps::Result<std::string> file = args.take_value("--pass-phrase-file");
      if (!file) return fps::Error{file.error()};
      common.pass_phrase_file = file.value();
      continue;
    }
    return fps::Error{"unknown option " + fps::tool::shown_option(args.peek()) + " (see: adconfig --help)"};
  }
  if (args.done()) return fps::Error{"no command given (see: adconfig --help)"};
  std::string command = args.take();
  if (command == "encrypt") return fps::tool::run_encrypt(args, common);
  if (command == "decrypt") return fps::tool::run_decrypt(args, common);
  if (command == "check") return fps::tool::run_check(args, common);
  if (command == "serve") return fps::tool::run_serve(args, common);
  if (command == "simulate") return fps::tool::run_simulate(args, common);
  if (command == "merge") return fps::tool::run_merge(args, common);
  if (command == "help") {
    std::fputs(fps::tool::kMainHelp, stdout);
    return fps::ok_status();
  }
  return fps::Error{"unknown command " + command + " (see: adconfig --help)"};
}

}  // namespace

int main(int argc, char** argv) {
  // A closed output pipe is an error to report, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    Arguments args(std::vector<std::string>(argv + 1, argv + argc));
    Status done = run(args);
    if (!done) {
      report(done.error());
      return 1;
    }
    if (std::fflush(stdout) != 0) {
      report("cannot write standard output");
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    report(std::string("internal error: ") + e.what());
    return 1;
  }
}
