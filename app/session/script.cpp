/*
 * Turns script text into a list of commands already checked against the table, or into an error
 * for the first bad line. The table must be filled before parse_script runs, since a command it
 * lacks is an error.
 */
#include "app/session/script.h"

namespace fps::app {
namespace {

// The carriage return lets files with Windows line ends parse alike.
constexpr std::string_view kBlanks = " \t\r";

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

}  // namespace

// Adding a name again replaces its earlier rule.
void CommandTable::add(std::string name, CommandRule rule) { commands_[std::move(name)] = std::move(rule); }

const CommandRule* CommandTable::find(const std::string& name) const {
  auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second;
}

Result<Script> parse_script(std::string_view text, const CommandTable& commands) {
  Script script;
  int line_number = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // Counted before blank and comment lines are skipped, so errors give the line as an editor
    // shows it.
    ++line_number;
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    line = trim(line);
    if (line.empty()) continue;

    const auto gap = line.find_first_of(kBlanks);
    ScriptLine entry{line_number, std::string(line.substr(0, gap)), ""};
    if (gap != std::string_view::npos) entry.argument = std::string(trim(line.substr(gap)));
    const std::string where = "script line " + std::to_string(line_number) + ": ";
    const CommandRule* rule = commands.find(entry.command);
    if (rule == nullptr) return Error{where + "unknown command \"" + entry.command + "\""};
    // A rule may leave check empty; calling an empty std::function would throw.
    if (rule->check) {
      if (Status checked = rule->check(entry.argument); !checked) {
        return Error{where + entry.command + ": " + checked.error()};
      }
    }
    script.push_back(std::move(entry));
  }
  return script;
}

}  // namespace fps::app
