/*
 * Turns the curve's text into per-level settings, held in one map for each level family. Parsing
 * is strict: the first bad line ends it with an error and no partial curve comes back. Each line
 * is stripped of its comment, split into words, checked and then stored, so range checks come
 * before any value is used.
 */
#include "app/scenes/difficulty_curve.h"

#include <charconv>
#include <cmath>
#include <set>
#include <sstream>
#include <vector>

#include "app/scenes/level_files.h"
#include "platform/files.h"

namespace fps::app {
namespace {

constexpr float kMaxReaction = 10;  // seconds: past this an enemy never shoots in a level
constexpr float kMaxDamageFactor = 10;

// The whole word must be a finite number: "0.5s" fails because characters are left over, and "inf"
// or "nan" fails the finite check.
std::optional<float> number(const std::string& text) {
  float value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

int LevelThreat::damage_of(int kind_damage) const {
  if (kind_damage <= 0) return 0;
  // A kind's 10 at factor 0.25 is 2.5 and rounds to 3; 3 at factor 0.1 rounds to 0 and is raised
  // to 1. Even factor 0 leaves 1.
  return std::max(1, static_cast<int>(std::lround(static_cast<float>(kind_damage) * damage)));
}

const LevelThreat* DifficultyCurve::find(LevelFamily family, int number) const {
  const std::map<int, LevelThreat>& levels = family == LevelFamily::Menu ? menu : kills;
  auto it = levels.find(number);
  // The pointer leads into this curve's map, so the curve must outlive its use.
  return it == levels.end() ? nullptr : &it->second;
}

Result<DifficultyCurve> parse_difficulty_curve(std::string_view text, const std::string& source) {
  DifficultyCurve curve;
  std::istringstream lines{std::string(text)};
  std::string line;
  int line_number = 0;
  while (std::getline(lines, line)) {
    ++line_number;
    // Lines are counted before blanks and comments are skipped, so the number in an error matches
    // the file.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words_in(line);
    std::vector<std::string> words;
    for (std::string word; words_in >> word;) words.push_back(word);
    if (words.empty()) continue;
    const std::string where = source + " line " + std::to_string(line_number) + ": " + words[0] + ": ";
    const bool menu = words[0] == "menu";
    if (!menu && words[0] != "kills") return Error{where + "unknown line (menu or kills)"};
    // Eight words are the family, the level and three name-value pairs. As repeated and unknown
    // names are refused below, a line that passes has given all three fields, in whatever order.
    if (words.size() != 8) return Error{where + "takes a level and reaction, accuracy and damage"};
    std::optional<float> level = number(words[1]);
    const int first = menu ? 1 : 0;
    const int last = menu ? kMenuLevelCount : kKillLevelCount - 1;
    // The level is read as a float, so "3.0" passes as 3 and "3.5" is refused; the range check
    // keeps the later cast to int exact.
    if (!level || *level != std::floor(*level) || *level < static_cast<float>(first) ||
        *level > static_cast<float>(last)) {
      return Error{where + "the level is a whole number from " + std::to_string(first) + " to " + std::to_string(last)};
    }
    LevelThreat threat;
    std::set<std::string> seen;
    for (std::size_t i = 2; i + 1 < words.size(); i += 2) {
      const std::string& field = words[i];
      std::optional<float> value = number(words[i + 1]);
      if (!value) return Error{where + field + " must be a number, not \"" + words[i + 1] + "\""};
      if (!seen.insert(field).second) return Error{where + "\"" + field + "\" given twice"};
      if (field == "reaction") {
        if (*value < 0 || *value > kMaxReaction) return Error{where + "reaction must be from 0 to 10 seconds"};
        threat.reaction = *value;
      } else if (field == "accuracy") {
        if (*value < 0 || *value > 1) return Error{where + "accuracy must be from 0 to 1"};
        threat.accuracy = *value;
      } else if (field == "damage") {
        if (*value < 0 || *value > kMaxDamageFactor) return Error{where + "damage must be a factor from 0 to 10"};
        threat.damage = *value;
      } else {
        return Error{where + "unknown field \"" + field + "\" (it takes reaction, accuracy and damage)"};
      }
    }
    std::map<int, LevelThreat>& levels = menu ? curve.menu : curve.kills;
    // emplace keeps the first entry and reports the repeat. The families have separate maps, so
    // menu 3 and kills 3 can both stand.
    if (!levels.emplace(static_cast<int>(*level), threat).second) return Error{where + "level given twice"};
  }
  return curve;
}

Result<DifficultyCurve> load_difficulty_curve(const std::string& levels_dir) {
  // An unreadable file is an error, not an empty curve; the gameplay scene logs it and plays on
  // without one.
  Result<std::string> text = files().read_all_text(levels_dir + "/curve.txt");
  if (!text) return Error{"curve.txt: " + text.error()};
  return parse_difficulty_curve(text.value(), "curve.txt");
}

}  // namespace fps::app
