/*
 * Turns the text of a kinds file or a level file into EnemyKinds or LevelData, or into one Error
 * that says where and why it failed. for_each_line cuts the text into lines and gives each one
 * that has words a fresh LineReader; the keyword picks the read_ function that fills one struct
 * from the remaining words. Reading stops at the first failure. Rules that span several lines,
 * such as a start, a floor or a reachable kill count, are checked once the last line is in. The
 * kinds must be parsed before a level, since enemy lines are checked against them.
 */
#include "app/scenes/level_parser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

namespace fps::app {
namespace {

// Generous bounds that catch a slipped digit without limiting a level's design.
constexpr float kMaxCoordinate = 10000;
// Upper limit of whole(), so it bounds health, damage, arrival distance and kills alike; 100000
// itself still passes.
constexpr int kMaxCount = 100000;
// World units the level's geometry may span each way: its navigation mesh is built over a
// grid of 0.25-unit cells that holds at most 1024 x 1024 of them.
constexpr float kMaxLevelSpan = 250;

// The words of one line; '#' starts a comment.
std::vector<std::string> split_words(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  for (char c : line) {
    // A '#' ends the line even inside a word: "wall#2" yields "wall", which the push after the
    // loop still keeps. An objective's text therefore cannot contain one.
    if (c == '#') break;
    if (c == ' ' || c == '\t' || c == '\r') {
      if (!word.empty()) words.push_back(std::move(word));
      // A moved-from string has an unspecified value, so it is emptied before the next word grows
      // in it.
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// Walks the words of one line; every failure is the line's message.
class LineReader {
 public:
  LineReader(std::vector<std::string> words, std::string where) : words_(std::move(words)), where_(std::move(where)) {}

  // Needs at least one word; for_each_line skips lines without any before it builds a reader.
  const std::string& keyword() const { return words_[0]; }
  // The words after the keyword, one blank between each.
  std::string rest() const {
    // Starts at word 1 whatever was read before and leaves next_ where it is, so at_end() does not
    // turn true after this call.
    std::string text;
    for (std::size_t i = 1; i < words_.size(); ++i) text += (i > 1 ? " " : "") + words_[i];
    return text;
  }
  bool at_end() const { return next_ >= words_.size(); }
  // Valid only while at_end() is false; the index is not checked here.
  const std::string& peek() const { return words_[next_]; }
  Error fail(const std::string& what) const { return Error{where_ + ": " + keyword() + ": " + what}; }

  Result<std::string> word(const std::string& what) {
    if (at_end()) return fail("needs " + what);
    return words_[next_++];
  }
  // Moves on only when the word is accepted. The coordinate bound applies to every decimal field,
  // so yaws, speeds and times are limited to 10000 either way too.
  Result<float> number(const std::string& what) {
    if (at_end()) return fail("needs " + what);
    const std::string& text = words_[next_];
    float value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so "1.5x" succeeds with ptr short of
    // end and has to be refused here. It also accepts "nan", which would slip through the bound
    // because comparisons with it are false; hence isfinite.
    if (ec != std::errc() || ptr != end || !std::isfinite(value) || std::fabs(value) > kMaxCoordinate) {
      return fail(what + " must be a number, not \"" + text + "\"");
    }
    ++next_;
    return value;
  }
  Result<int> whole(const std::string& what) {
    if (at_end()) return fail("needs " + what);
    const std::string& text = words_[next_];
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // "2.5" stops at the point and is refused as a partial read; "-3" parses well and is refused
    // by its sign.
    if (ec != std::errc() || ptr != end || value < 0 || value > kMaxCount) {
      return fail(what + " must be a whole number from 0, not \"" + text + "\"");
    }
    ++next_;
    return value;
  }
  Result<Vec3> vec3(const std::string& what) {
    Vec3 v;
    for (float* axis : {&v.x, &v.y, &v.z}) {
      Result<float> n = number(what + " (three numbers)");
      if (!n) return Error{n.error()};
      *axis = n.value();
    }
    return v;
  }
  Result<Vec3> size3(const std::string& what) {
    Result<Vec3> v = vec3(what);
    // A failed vec3 skips this test and is returned as it is, so its more exact message survives.
    if (v && (v.value().x <= 0 || v.value().y <= 0 || v.value().z <= 0)) return fail(what + " must be above 0");
    return v;
  }
  // The next field name, checked against the ones the keyword takes; each at most once
  // unless `repeatable`.
  Result<std::string> field(const std::set<std::string>& allowed, const std::set<std::string>& repeatable = {}) {
    // Reads without a bounds check: callers ask for a field only while at_end() is false.
    const std::string name = words_[next_++];
    if (!allowed.contains(name)) {
      // The set iterates in sorted order, so the message lists the names alphabetically, not in
      // the order the caller wrote them.
      std::string list;
      for (const std::string& a : allowed) list += (list.empty() ? "" : ", ") + a;
      return fail("unknown field \"" + name + "\" (it takes " + list + ")");
    }
    // Repeatable names stop at the first test and never enter seen_. The set belongs to this
    // line's reader, so the same field on another line is no duplicate.
    if (!repeatable.contains(name) && !seen_.insert(name).second) return fail("\"" + name + "\" given twice");
    return name;
  }
  Status expect(const std::string& word) {
    // at_end() comes first in both places because words_[next_] does not exist past the last word.
    if (at_end() || words_[next_] != word)
      return fail("needs \"" + word + "\"" + (at_end() ? "" : ", not \"" + words_[next_] + "\""));
    ++next_;
    return ok_status();
  }

 private:
  std::vector<std::string> words_;
  std::string where_;
  std::size_t next_ = 1;
  std::set<std::string> seen_;
};

// TRY(x): returns the error of a failed Result.
#define FPS_LEVEL_TRY(var, expr)                         \
  auto var##_result = (expr);                            \
  if (!var##_result) return Error{var##_result.error()}; \
  auto var = std::move(var##_result).value()

// Calls `each(reader, line)` for every line with words.
template <class F>
Status for_each_line(std::string_view text, const std::string& source, F&& each) {
  // Counts blank and comment lines as well, so the number in a message matches the one in a text
  // editor.
  int number = 0;
  std::size_t at = 0;
  // A last line without a newline sets at to size + 1, which ends the loop. For "a\nb" (size 3) at
  // goes 0, 2, 4. When the text ends in a newline, at equals size once, and substr gives an empty
  // line that is skipped.
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    ++number;
    std::vector<std::string> words = split_words(text.substr(at, end - at));
    at = end + 1;
    if (words.empty()) continue;
    LineReader reader(std::move(words), source + " line " + std::to_string(number));
    Status done = each(reader, number);
    if (!done) return done;
  }
  return ok_status();
}

Result<float> yaw_field(LineReader& r) { return r.number("a yaw in degrees"); }

// Reads "x y z size w h d". The word "size" goes through expect() rather than field(), so it is
// not recorded as seen: a mission box line may give its own size and a zone's size without a
// "given twice" error.
Result<LevelZone> zone_after(LineReader& r) {
  LevelZone zone;
  FPS_LEVEL_TRY(center, r.vec3("the zone's centre"));
  Status size_word = r.expect("size");
  if (!size_word) return Error{size_word.error()};
  FPS_LEVEL_TRY(size, r.size3("the zone's size"));
  zone.center = center;
  zone.size = size;
  return zone;
}

Result<EnemyKind> read_kind(LineReader& r) {
  EnemyKind kind;
  // FPS_LEVEL_TRY expands to several statements: it declares the named variable in this scope and
  // returns from the enclosing function on failure. It therefore needs a braced block and cannot
  // be the body of a bare if.
  FPS_LEVEL_TRY(name, r.word("a name"));
  kind.name = name;
  FPS_LEVEL_TRY(behaviour, r.word("a behaviour (pursuer or shooter)"));
  if (behaviour == "pursuer") {
    kind.behaviour = EnemyKind::Behaviour::Pursuer;
  } else if (behaviour == "shooter") {
    kind.behaviour = EnemyKind::Behaviour::Shooter;
  } else {
    return r.fail("the behaviour is pursuer or shooter, not \"" + behaviour + "\"");
  }
  bool fire_given = false;
  while (!r.at_end()) {
    FPS_LEVEL_TRY(field,
                  r.field({"range", "speed", "health", "damage", "bullet-speed", "shot-cycle", "fire-at", "run-cycle"},
                          {"fire-at"}));
    // These two are integers and go through whole(), which already refuses negatives; the
    // remaining fields are decimals and share the check below.
    if (field == "health" || field == "damage") {
      FPS_LEVEL_TRY(n, r.whole(field));
      (field == "health" ? kind.health : kind.damage) = n;
      continue;
    }
    FPS_LEVEL_TRY(value, r.number(field));
    if (value < 0) return r.fail(field + " must not be below 0");
    if (field == "range") kind.range = value;
    if (field == "speed") kind.speed = value;
    if (field == "bullet-speed") kind.bullet_speed = value;
    if (field == "shot-cycle") kind.shot_cycle = value;
    if (field == "run-cycle") kind.run_cycle = value;
    if (field == "fire-at") {
      // The first fire-at drops the default of 0.3 and later ones add to the list: "fire-at 0.2
      // fire-at 0.6" gives 0.2 and 0.6. Without the flag the default shot would stay or each value
      // would replace the one before.
      if (!fire_given) kind.fire_at.clear();
      fire_given = true;
      kind.fire_at.push_back(value);
    }
  }
  // Checked after the loop because fields come in any order: "fire-at 1.2 shot-cycle 2" is valid
  // although 1.2 exceeds the default cycle of 1. Defaults are checked too, so "shot-cycle 0.2"
  // alone fails against the default shot at 0.3.
  if (kind.health <= 0) return r.fail("health must be above 0");
  if (kind.shot_cycle <= 0 || kind.run_cycle <= 0) return r.fail("a cycle must be above 0 seconds");
  for (float t : kind.fire_at) {
    if (t >= kind.shot_cycle) return r.fail("fire-at must lie within the shot cycle");
  }
  return kind;
}

Result<LevelBox> read_box(LineReader& r, LevelBox::Use use, int line) {
  LevelBox box;
  box.use = use;
  box.line = line;
  FPS_LEVEL_TRY(center, r.vec3("a centre"));
  box.center = center;
  Status size_word = r.expect("size");
  if (!size_word) return Error{size_word.error()};
  FPS_LEVEL_TRY(size, r.size3("a size"));
  box.size = size;
  while (!r.at_end()) {
    FPS_LEVEL_TRY(field, r.field({"yaw"}));
    FPS_LEVEL_TRY(yaw, yaw_field(r));
    box.yaw = yaw;
  }
  return box;
}

Result<LevelEnemy> read_enemy(LineReader& r, const EnemyKinds& kinds, int line) {
  LevelEnemy enemy;
  enemy.line = line;
  FPS_LEVEL_TRY(kind, r.word("a kind"));
  // build_level looks the kind up with at(), which throws for a name that is not in the map, so an
  // unknown one has to end here.
  if (!kinds.contains(kind)) return r.fail("no kind named \"" + kind + "\"");
  enemy.kind = kind;
  FPS_LEVEL_TRY(position, r.vec3("a position"));
  enemy.position = position;
  while (!r.at_end()) {
    FPS_LEVEL_TRY(field, r.field({"yaw", "wake"}));
    if (field == "yaw") {
      FPS_LEVEL_TRY(yaw, yaw_field(r));
      enemy.yaw = yaw;
    } else {
      FPS_LEVEL_TRY(zone, zone_after(r));
      enemy.wake_zone = zone;
    }
  }
  return enemy;
}

Result<LevelCivilian> read_civilian(LineReader& r, int line) {
  LevelCivilian civilian;
  civilian.line = line;
  FPS_LEVEL_TRY(position, r.vec3("a position"));
  civilian.position = position;
  Status goal_word = r.expect("goal");
  if (!goal_word) return Error{goal_word.error()};
  FPS_LEVEL_TRY(goal, r.vec3("a goal"));
  civilian.goal = goal;
  while (!r.at_end()) {
    FPS_LEVEL_TRY(field, r.field({"speed", "distance"}));
    if (field == "speed") {
      FPS_LEVEL_TRY(speed, r.number("speed"));
      if (speed < 0) return r.fail("speed must not be below 0");
      civilian.speed = speed;
    } else {
      // This local hides the distance() function, but only inside this branch; the check after the
      // loop calls the function.
      FPS_LEVEL_TRY(distance, r.whole("distance"));
      civilian.distance = distance;
    }
  }
  // A civilian that starts at its goal fails the level before the player can move.
  if (distance(civilian.position, civilian.goal) <= static_cast<float>(civilian.distance)) {
    // Tested after all fields, since a distance given on the line replaces the default of 1. With
    // that default, a start at 0 0 0 and a goal at 0 0 1 is refused, as equality counts as
    // arrived.
    return r.fail("starts within its arrival distance of the goal");
  }
  return civilian;
}

Result<LevelMissionBox> read_mission_box(LineReader& r, int line) {
  LevelMissionBox box;
  box.line = line;
  FPS_LEVEL_TRY(position, r.vec3("a position"));
  box.position = position;
  bool zoned = false;
  while (!r.at_end()) {
    FPS_LEVEL_TRY(field, r.field({"size", "zone"}));
    if (field == "size") {
      FPS_LEVEL_TRY(size, r.number("size"));
      if (size <= 0) return r.fail("size must be above 0");
      box.size = size;
    } else {
      FPS_LEVEL_TRY(zone, zone_after(r));
      box.zone = zone;
      zoned = true;
    }
  }
  // A zone left out would look like a valid unit zone at its defaults, so the flag, not the value,
  // tells whether one was given.
  if (!zoned) return r.fail("needs a zone");
  return box;
}

// Whether the floors, walls and covers (turned by their yaws) fit in kMaxLevelSpan each way.
Status check_span(const std::vector<LevelBox>& boxes, const std::string& source) {
  if (boxes.empty()) return ok_status();
  // Inverted infinities let the first box set both corners without a special case.
  Vec3 lo{INFINITY, INFINITY, INFINITY};
  Vec3 hi{-INFINITY, -INFINITY, -INFINITY};
  for (const LevelBox& box : boxes) {
    const float turn = box.yaw * 3.14159265f / 180;
    const float c = std::fabs(std::cos(turn));
    const float s = std::fabs(std::sin(turn));
    // Half extents of the axis-aligned box around the turned one; the absolute values keep them
    // positive in every quadrant. A box 10 by 2 in x and z with yaw 90 has c = 0 and s = 1, giving
    // halves of 1 and 5: its sides swap.
    const Vec3 half{(c * box.size.x + s * box.size.z) / 2, box.size.y / 2, (s * box.size.x + c * box.size.z) / 2};
    lo = {std::min(lo.x, box.center.x - half.x), std::min(lo.y, box.center.y - half.y),
          std::min(lo.z, box.center.z - half.z)};
    hi = {std::max(hi.x, box.center.x + half.x), std::max(hi.y, box.center.y + half.y),
          std::max(hi.z, box.center.z + half.z)};
  }
  const Vec3 span = hi - lo;
  // Exactly 250 passes, and height counts too. A floor 250 wide centred at 0 reaches x = 125; a
  // wall 1 thick centred at 125.5 extends that to 126, and the span of 251 is refused.
  if (span.x <= kMaxLevelSpan && span.y <= kMaxLevelSpan && span.z <= kMaxLevelSpan) return ok_status();
  char line[160];
  std::snprintf(line, sizeof line, ": the level spans %g x %g x %g units, more than %g across", span.x, span.y, span.z,
                kMaxLevelSpan);
  return Error{source + line};
}

}  // namespace

Result<EnemyKinds> parse_enemy_kinds(std::string_view text, const std::string& source) {
  EnemyKinds kinds;
  Status read = for_each_line(text, source, [&](LineReader& r, int) -> Status {
    if (r.keyword() != "kind") return r.fail("this file holds kind lines only");
    // Inside the lambda the macro returns from the lambda only; for_each_line then stops and hands
    // the error to the check below.
    FPS_LEVEL_TRY(kind, read_kind(r));
    if (kinds.contains(kind.name)) return r.fail("\"" + kind.name + "\" is defined twice");
    // The key is copied from kind.name before the value is moved, because a pair builds its first
    // member first.
    kinds.emplace(kind.name, std::move(kind));
    return ok_status();
  });
  if (!read) return Error{read.error()};
  // Reached by an empty file or one with nothing but comments.
  if (kinds.empty()) return Error{source + ": no kinds"};
  return kinds;
}

Result<LevelData> parse_level(std::string_view text, const std::string& source, LevelFamily family,
                              const EnemyKinds& kinds) {
  LevelData level;
  level.source = source;
  // A reader remembers fields of one line only, so repeats across lines are caught by this flag,
  // by the optionals and by the objective being non-empty.
  bool started = false;
  bool floored = false;
  Status read = for_each_line(text, source, [&](LineReader& r, int line) -> Status {
    const std::string& key = r.keyword();
    if (key == "floor" || key == "wall" || key == "cover") {
      const LevelBox::Use use =
          key == "floor" ? LevelBox::Use::Floor : (key == "wall" ? LevelBox::Use::Wall : LevelBox::Use::Cover);
      FPS_LEVEL_TRY(box, read_box(r, use, line));
      floored = floored || use == LevelBox::Use::Floor;
      level.boxes.push_back(box);
    } else if (key == "start") {
      if (started) return r.fail("a level has one start");
      started = true;
      FPS_LEVEL_TRY(at, r.vec3("a position"));
      level.start = at;
      while (!r.at_end()) {
        FPS_LEVEL_TRY(field, r.field({"yaw"}));
        FPS_LEVEL_TRY(yaw, yaw_field(r));
        level.start_yaw = yaw;
      }
    } else if (key == "enemy") {
      FPS_LEVEL_TRY(enemy, read_enemy(r, kinds, line));
      level.enemies.push_back(std::move(enemy));
    } else if (key == "civilian") {
      if (family == LevelFamily::Kills) return r.fail("kill-count levels hold no civilians");
      FPS_LEVEL_TRY(civilian, read_civilian(r, line));
      level.civilians.push_back(civilian);
    } else if (key == "box") {
      if (family == LevelFamily::Kills) return r.fail("kill-count levels hold no box");
      if (level.mission_box) return r.fail("a level has at most one box");
      FPS_LEVEL_TRY(box, read_mission_box(r, line));
      level.mission_box = box;
    } else if (key == "kills") {
      if (family == LevelFamily::Menu)
        return r.fail("menu levels are won by their enemies or their box, not a kill count");
      if (level.kills) return r.fail("given twice");
      FPS_LEVEL_TRY(kills, r.whole("a number of kills"));
      // Other lines reject surplus words through field() in their loops; this one has no fields,
      // so it checks for itself.
      if (!r.at_end()) return r.fail("takes one number");
      level.kills = kills;
    } else if (key == "objective") {
      if (!level.objective.empty()) return r.fail("given twice");
      level.objective = r.rest();
      // Refusing an empty text also keeps the repeat test above reliable, since that test takes
      // empty to mean not given yet.
      if (level.objective.empty()) return r.fail("needs the objective's text");
    } else {
      return r.fail("unknown line (floor, wall, cover, start, enemy, civilian, box, kills or objective)");
    }
    return ok_status();
  });
  if (!read) return Error{read.error()};

  if (!started) return Error{source + ": no start"};
  if (!floored) return Error{source + ": no floor"};
  // Runs after the floor check, so there is at least one box to measure.
  if (Status span = check_span(level.boxes, source); !span) return Error{span.error()};
  const int enemies = static_cast<int>(level.enemies.size());
  if (family == LevelFamily::Kills) {
    if (!level.kills) return Error{source + ": no kills line"};
    // whole() lets 0 through, so the lower bound is set here. With 5 enemies, 1 to 5 pass and 6 is
    // refused as unreachable; dormant enemies with a wake zone count as well. Without enemies no
    // number passes.
    if (*level.kills < 1 || *level.kills > enemies) {
      return Error{source + ": kills must be from 1 to the number of enemies (" + std::to_string(enemies) + ")"};
    }
  } else if (enemies == 0 && !level.mission_box) {
    // Civilians do not count here: a level that holds only them has no way to be won.
    return Error{source + ": nothing wins the level (it needs an enemy or a box)"};
  }
  return level;
}

}  // namespace fps::app
