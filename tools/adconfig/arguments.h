#pragma once
// The command line of adconfig, read front to back. Options take "--name VALUE" or
// "--name=VALUE", flags neither; errors name the option but never repeat its value, so nothing secret a user
// mistyped ends up in a terminal log.

#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace fps::tool {

class Arguments {
 public:
  // A "--" ends the options: it is dropped, and every argument after it is an operand,
  // even one that starts with "-".
  explicit Arguments(std::vector<std::string> args);

  bool done() const { return next_ >= args_.size(); }
  // The next argument without taking it; only valid while !done().
  const std::string& peek() const;
  std::string take();

  // Whether the next argument is an option (starts with "-" and is not "-" alone).
  bool at_option() const;
  // Takes the next argument when it is `name` or "name=..."; an "=value" part is kept for
  // take_value(). False (nothing taken) for any other argument.
  bool take_option(const std::string& name);
  // The value of the option just taken: its "=value" part, or else the next argument.
  // Fails when there is none.
  Result<std::string> take_value(const std::string& name);
  // For a flag (an option without a value) just taken: fails with "--name takes no value"
  // when it came as "--name=value", so "--plain=no" is not read as --plain.
  Status refuse_value(const std::string& name);
  // For operands in two lists split by "--" (simulate --compare A... -- B...): takes that
  // "--" when it is next, so options may follow it again and a second "--" ends them.
  // False anywhere else.
  bool take_separator();

 private:
  // Drops the first "--" at or after `from` and makes it the end of the options.
  void find_end_of_options(std::size_t from);

  std::vector<std::string> args_;
  std::size_t next_ = 0;
  std::size_t options_end_ = 0;  // index of the first argument after "--" (or args_.size())
  bool ended_by_double_dash_ = false;
  std::optional<std::string> inline_value_;  // "=value" of the option last taken
};

// The option as it may be shown in an error: "--name" of "--name=value".
std::string shown_option(const std::string& arg);

// "unknown option --x for <command> (see: adconfig <command> --help)".
Error unknown_option(const std::string& arg, const std::string& command);

}  // namespace fps::tool
