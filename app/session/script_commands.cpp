/*
 * Turns the text of a script line into calls on the session. Each command pairs a function that
 * judges its argument with one that runs it, and both go through the same strict reader where the
 * argument holds numbers. The readers answer nothing instead of a partial value, so a run function
 * may dereference the result only for an argument its check has accepted. The state of the game,
 * such as an ended session, an ad in front or a finger already down, is not looked at here: the
 * session deals with it when the command runs.
 */
#include "app/session/script_commands.h"

#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "app/session/session_control.h"

namespace fps::app {
namespace {

// Upper bounds that keep a typo from asking for a run of centuries.
constexpr double kMaxWaitSeconds = 86400;
// The same day in frames of 1/60 s: 86400 * 60 = 5184000, so frames can ask for no more headless
// time than wait.
constexpr long kMaxFrames = 86400L * 60;

std::optional<double> read_seconds(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be the number: for "5s" the parse stops at the s, ptr differs from end and
  // the text is refused. from_chars also reads "inf" and "nan", hence the isfinite test; a NaN
  // would slip past both range comparisons.
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value) || value < 0 ||
      value > kMaxWaitSeconds) {
    return std::nullopt;
  }
  return value;
}

std::optional<long> read_frames(const std::string& text) {
  long value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Text that overflows long comes back as an error in ec, and "12.5" leaves ptr at the point, so
  // neither turns into a wrong count. Zero passes and runs no frame.
  if (text.empty() || ec != std::errc() || ptr != end || value < 0 || value > kMaxFrames) {
    return std::nullopt;
  }
  return value;
}

const std::map<std::string, NetworkReachability>& reachability_names() {
  // Built on the first call and kept, so the returned reference stays valid; the check and the run
  // of connectivity look in the same table.
  static const std::map<std::string, NetworkReachability> names = {
      {"none", NetworkReachability::NotReachable},
      {"carrier", NetworkReachability::ReachableViaCarrierDataNetwork},
      {"wifi", NetworkReachability::ReachableViaLocalAreaNetwork},
  };
  return names;
}

// Numbers separated by blanks; nothing when one is not a finite number or the count differs.
std::optional<std::vector<double>> read_numbers(const std::string& text, std::size_t count) {
  std::vector<double> values;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find_first_not_of(" \t", at);
    // Only blanks are left, so trailing ones end the loop without counting as a number. For "1 0
    // 2.5" the tokens start at 0, 2 and 5 and give three values.
    if (start == std::string::npos) break;
    std::size_t end = text.find_first_of(" \t", start);
    if (end == std::string::npos) end = text.size();
    double value = 0;
    auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + end, value);
    // One bad token refuses the whole text. from_chars takes no leading plus sign, so "+1" is bad
    // too.
    if (ec != std::errc() || ptr != text.data() + end || !std::isfinite(value)) return std::nullopt;
    values.push_back(value);
    at = end;
  }
  // Callers index the result without looking at its size, which is sound only because of this
  // test.
  if (values.size() != count) return std::nullopt;
  return values;
}

// move FORWARD RIGHT SECONDS: axes -1..1, seconds as for wait.
std::optional<std::vector<double>> read_move(const std::string& text) {
  auto values = read_numbers(text, 3);
  if (!values) return std::nullopt;
  const auto& v = *values;
  if (std::fabs(v[0]) > 1 || std::fabs(v[1]) > 1 || v[2] < 0 || v[2] > kMaxWaitSeconds) return std::nullopt;
  return values;
}

// turn YAW PITCH in degrees, each at most a turn either way.
constexpr double kMaxTurnDegrees = 360;
std::optional<std::vector<double>> read_turn(const std::string& text) {
  auto values = read_numbers(text, 2);
  if (!values) return std::nullopt;
  for (double v : *values) {
    if (std::fabs(v) > kMaxTurnDegrees) return std::nullopt;
  }
  return values;
}

// A point on the reference screen: X from 0 to 1280, Y from 0 to 720 (from the bottom).
std::optional<std::vector<double>> read_point(const std::string& text) {
  auto values = read_numbers(text, 2);
  if (!values) return std::nullopt;
  const double x = (*values)[0], y = (*values)[1];
  if (x < 0 || x > 1280 || y < 0 || y > 720) return std::nullopt;
  return values;
}

// A finger's id: a whole number from 0 to kMaxFinger.
constexpr int kMaxFinger = 99;
std::optional<int> read_finger(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // No blanks are skipped here: touch-up hands over its argument as it is, and read_finger_at cuts
  // the id out first.
  if (text.empty() || ec != std::errc() || ptr != end || value < 0 || value > kMaxFinger) return std::nullopt;
  return value;
}

// What touch-down and touch-move share. The point stays in reference units; turning it into pixels
// is left to the session or its window.
struct FingerAt {
  int id = 0;
  float x = 0;
  float y = 0;
};

// ID X Y: a finger and a point on the reference screen.
std::optional<FingerAt> read_finger_at(const std::string& text) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return std::nullopt;
  const std::size_t end = text.find_first_of(" \t", start);
  // No blank after the id means no point follows it.
  if (end == std::string::npos) return std::nullopt;
  std::optional<int> id = read_finger(text.substr(start, end - start));
  // The rest keeps its leading blank, which read_numbers skips: "3 640 360" splits into "3" and "
  // 640 360".
  std::optional<std::vector<double>> point = read_point(text.substr(end));
  if (!id || !point) return std::nullopt;
  return FingerAt{*id, static_cast<float>((*point)[0]), static_cast<float>((*point)[1])};
}

Status needs_finger_at(const std::string& argument) {
  if (!read_finger_at(argument)) {
    return Error{"needs ID X Y (a finger from 0 to 99, a point from 0 to 1280 and 0 to 720), not \"" + argument + "\""};
  }
  return ok_status();
}

// Tests only that a name is there. Whether it exists depends on the moment the command runs, and
// the session logs a name it can't find.
Status needs_name(const std::string& argument, const std::string& what) {
  if (argument.empty()) return Error{"needs the name of " + what};
  return ok_status();
}

Status no_argument(const std::string& argument) {
  if (!argument.empty()) return Error{"takes no argument"};
  return ok_status();
}

}  // namespace

// Builds a new table on each call and returns it by value, so a caller can add commands to its own
// copy. The functions in it capture nothing and hold no tie to this call.
CommandTable standard_commands() {
  CommandTable table;
  // Headless, "wait 1" and "frames 60" cover the same time, but wait may hand it to the session's
  // wait driver, while frames steps plainly.
  table.add("wait", {[](const std::string& a) -> Status {
                       if (!read_seconds(a))
                         return Error{"needs a number of seconds from 0 to 86400, not \"" + a + "\""};
                       return ok_status();
                     },
                     [](SessionControl& s, const std::string& a) { s.run_seconds(*read_seconds(a)); }});
  table.add("frames", {[](const std::string& a) -> Status {
                         if (!read_frames(a)) return Error{"needs a whole number of frames, not \"" + a + "\""};
                         return ok_status();
                       },
                       [](SessionControl& s, const std::string& a) { s.run_frames(*read_frames(a)); }});
  table.add("tap", {[](const std::string& a) -> Status {
                      if (a.empty()) return Error{"needs the name of a button"};
                      return ok_status();
                    },
                    [](SessionControl& s, const std::string& a) { s.tap_button(a); }});
  table.add("back", {no_argument, [](SessionControl& s, const std::string&) { s.press_back(); }});
  table.add("connectivity",
            {[](const std::string& a) -> Status {
               // This test is what lets the run function call at() without it throwing.
               if (!reachability_names().contains(a)) return Error{"needs none, carrier or wifi, not \"" + a + "\""};
               return ok_status();
             },
             [](SessionControl& s, const std::string& a) { s.set_connectivity(reachability_names().at(a)); }});
  table.add("dump-ui", {[](const std::string& a) -> Status {
                          if (!a.empty() && a != "rects") return Error{"takes nothing or rects, not \"" + a + "\""};
                          return ok_status();
                        },
                        [](SessionControl& s, const std::string& a) {
                          // The check leaves just two cases, so anything but "rects" is the empty
                          // argument.
                          if (a == "rects") {
                            s.dump_ui_rects();
                          } else {
                            s.dump_ui();
                          }
                        }});
  // Marks the session as ended; run_script tests that before each line, so the lines after quit
  // don't run.
  table.add("quit", {no_argument, [](SessionControl& s, const std::string&) { s.quit(); }});
  // The first-person player.
  table.add(
      "move",
      {[](const std::string& a) -> Status {
         if (!read_move(a)) {
           return Error{"needs FORWARD RIGHT SECONDS (axes from -1 to 1, seconds from 0 to 86400), not \"" + a + "\""};
         }
         return ok_status();
       },
       [](SessionControl& s, const std::string& a) {
         // For "1 0 2.5" this is full forward, no sideways, for 2.5 s. The seconds stay double
         // because the session also runs its frames for that long.
         const std::vector<double> v = *read_move(a);
         s.move_player(static_cast<float>(v[0]), static_cast<float>(v[1]), v[2]);
       }});
  table.add("turn", {[](const std::string& a) -> Status {
                       if (!read_turn(a)) return Error{"needs YAW PITCH in degrees (-360 to 360), not \"" + a + "\""};
                       return ok_status();
                     },
                     [](SessionControl& s, const std::string& a) {
                       // Neither turn nor aim-at runs a frame; the new view is simulated with the
                       // next command that does, such as fire.
                       const std::vector<double> v = *read_turn(a);
                       s.turn_player(static_cast<float>(v[0]), static_cast<float>(v[1]));
                     }});
  table.add("aim-at", {[](const std::string& a) { return needs_name(a, "an object"); },
                       [](SessionControl& s, const std::string& a) { s.aim_at(a); }});
  table.add("fire", {no_argument, [](SessionControl& s, const std::string&) { s.fire(); }});
  table.add("tap-object", {[](const std::string& a) { return needs_name(a, "an object"); },
                           [](SessionControl& s, const std::string& a) { s.tap_object(a); }});
  // The window (see SessionControl: headless they are logged no-ops, click a plain tap).
  table.add("screenshot", {[](const std::string& a) -> Status {
                             // ".png" alone has 4 characters, so the length test asks for at least
                             // one before it, as in "a.png".
                             if (a.size() < 5 || !a.ends_with(".png"))
                               return Error{"needs a file name ending in .png, not \"" + a + "\""};
                             return ok_status();
                           },
                           [](SessionControl& s, const std::string& a) { s.screenshot(a); }});
  table.add("click", {[](const std::string& a) -> Status {
                        if (!read_point(a))
                          return Error{"needs X Y in reference units (0 to 1280, 0 to 720), not \"" + a + "\""};
                        return ok_status();
                      },
                      [](SessionControl& s, const std::string& a) {
                        const std::vector<double> v = *read_point(a);
                        s.click(static_cast<float>(v[0]), static_cast<float>(v[1]));
                      }});
  table.add("dump-player", {no_argument, [](SessionControl& s, const std::string&) { s.dump_player(); }});
  table.add("key", {[](const std::string& a) { return needs_name(a, "a key"); },
                    [](SessionControl& s, const std::string& a) { s.press_key(a); }});
  // Fingers on the touch screen.
  table.add("touch-down", {needs_finger_at, [](SessionControl& s, const std::string& a) {
                             const FingerAt f = *read_finger_at(a);
                             s.touch_down(f.id, f.x, f.y);
                           }});
  table.add("touch-move", {needs_finger_at, [](SessionControl& s, const std::string& a) {
                             const FingerAt f = *read_finger_at(a);
                             s.touch_move(f.id, f.x, f.y);
                           }});
  // Takes no point: the session lifts the finger where it last was.
  table.add("touch-up", {[](const std::string& a) -> Status {
                           if (!read_finger(a)) return Error{"needs a finger from 0 to 99, not \"" + a + "\""};
                           return ok_status();
                         },
                         [](SessionControl& s, const std::string& a) { s.touch_up(*read_finger(a)); }});
  return table;
}

}  // namespace fps::app
