#pragma once
// Session scripts: one command a line, run in order between frames.
//
//   # comment          (a '#' starts a comment anywhere on a line; blank lines are skipped)
//   wait 5             (words are split at the first run of blanks: the command, then its
//   tap More us         argument, the rest of the line with outer blanks trimmed)
//
// The whole script is read and checked against the command table before anything runs, so
// a mistake on the last line stops the run before its first frame.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace fps::app {

class SessionControl;

// One command of a script, with the line it came from (counting from 1).
struct ScriptLine {
  int line = 0;
  std::string command;
  std::string argument;  // may be empty
};

using Script = std::vector<ScriptLine>;

// What a command does. `check` runs when the script is read and explains a bad argument;
// `run` runs the command in the session (its argument has passed `check`).
struct CommandRule {
  std::function<Status(const std::string& argument)> check;
  std::function<void(SessionControl& session, const std::string& argument)> run;
};

// The commands a script may use, by name. Later features add theirs with add().
class CommandTable {
 public:
  void add(std::string name, CommandRule rule);
  // nullptr when there is no such command.
  const CommandRule* find(const std::string& name) const;

 private:
  std::map<std::string, CommandRule> commands_;
};

// Reads a script. Errors read "script line N: <what>".
Result<Script> parse_script(std::string_view text, const CommandTable& commands);

}  // namespace fps::app
