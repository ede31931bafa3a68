/*
 * Builds the table of script commands, each a pair of functions: a check that accepts or refuses
 * the argument text, and an action that drives the session. Where an argument is parsed, both go
 * through the same helper, so the action uses the result without testing it. An action must
 * therefore run only on an argument its check has accepted; otherwise it would dereference an
 * empty optional or make the name lookup throw.
 */
#include "app/script_commands.h"

#include <charconv>
#include <cmath>
#include <map>
#include <optional>

#include "app/session_control.h"

namespace fps::app {
namespace {

// Upper bounds that keep a typo from asking for a run of centuries.
constexpr double kMaxWaitSeconds = 86400;
// 5184000, which still fits a 32-bit long.
constexpr long kMaxFrames = 86400L * 60;

std::optional<double> read_seconds(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so ptr != end refuses "5s". It also
  // accepts "inf" and "nan"; nan would pass both range comparisons, hence the isfinite test.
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
  // "2.5" stops at the point and is refused; a number too large for long sets ec.
  if (text.empty() || ec != std::errc() || ptr != end || value < 0 || value > kMaxFrames) {
    return std::nullopt;
  }
  return value;
}

const std::map<std::string, NetworkReachability>& reachability_names() {
  static const std::map<std::string, NetworkReachability> names = {
      {"none", NetworkReachability::NotReachable},
      {"carrier", NetworkReachability::ReachableViaCarrierDataNetwork},
      {"wifi", NetworkReachability::ReachableViaLocalAreaNetwork},
  };
  return names;
}

// The check shared by back, dump-ui and quit, whose actions ignore the text.
Status no_argument(const std::string& argument) {
  if (!argument.empty()) return Error{"takes no argument"};
  return ok_status();
}

}  // namespace

CommandTable standard_commands() {
  CommandTable table;
  table.add("wait", {[](const std::string& a) -> Status {
                       if (!read_seconds(a)) return Error{"needs a number of seconds from 0 to 86400, not \"" + a + "\""};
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
               // The match is exact, so "WiFi" is refused.
               if (!reachability_names().contains(a)) return Error{"needs none, carrier or wifi, not \"" + a + "\""};
               return ok_status();
             },
             [](SessionControl& s, const std::string& a) { s.set_connectivity(reachability_names().at(a)); }});
  table.add("dump-ui", {no_argument, [](SessionControl& s, const std::string&) { s.dump_ui(); }});
  table.add("quit", {no_argument, [](SessionControl& s, const std::string&) { s.quit(); }});
  return table;
}

}  // namespace fps::app
