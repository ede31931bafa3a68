/*
 * Turns the program's arguments into a GameOptions record, or into one error text at the first
 * argument that does not fit. parse_options splits an argument into a name and an optional value,
 * tries the table of flags and then the table of setters, and the setter it finds reads, checks
 * and stores the value. Rules that tie two options together wait until the whole command line is
 * read, so the order of the options does not matter to them. Fields that no argument touches keep
 * their GameOptions defaults, where an empty text or a zero often means "not given".
 */
#include "app/session/game_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>

#include "app/session/autoplay.h"

namespace fps::app {
namespace {

// Numbers are read whole: "12x" or "" is an error, not 12 or 0.
template <class T>
std::optional<T> parse_number(const std::string& text) {
  T value{};
  const char* end = text.data() + text.size();
  // from_chars skips no blanks and takes no leading plus sign, and for an unsigned type no minus
  // sign either, so " 5", "+5" and a seed of "-1" all fail. It stops at the first character it
  // cannot use: for "12x" ptr stays at the x, short of end. A number too big for T gives an error
  // code, not a wrapped value.
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

// Screen sides a phone or a desktop window may have, in pixels.
constexpr int kMinScreen = 320;
// Also the upper limit of each --safe-area inset, which keeps the sum of two insets at 16384 or
// less, far inside an int.
constexpr int kMaxScreen = 8192;

// `count` whole numbers separated by `separator`, or nothing.
std::optional<std::vector<int>> parse_list(const std::string& text, char separator, std::size_t count) {
  std::vector<int> values;
  std::size_t at = 0;
  while (true) {
    // Without a further separator, find gives npos and min turns that into the end of the text.
    // "1280x720" gives 1280 (end 4), then 720 (end 8, the size), and the loop stops. "1280x" goes
    // round once more with an empty piece, which parse_number refuses, so a trailing or doubled
    // separator is an error.
    const std::size_t end = std::min(text.find(separator, at), text.size());
    auto value = parse_number<int>(text.substr(at, end - at));
    if (!value) return std::nullopt;
    values.push_back(*value);
    if (end == text.size()) break;
    at = end + 1;
  }
  if (values.size() != count) return std::nullopt;
  return values;
}

using Setter = std::function<Status(GameOptions&, const std::string&)>;

Status set_text(std::string GameOptions::*field, GameOptions& options, const std::string& value,
                const std::string& name) {
  // An empty text in GameOptions stands for "not given", so "--log=" must fail here; stored, it
  // would silently act as if the option were absent.
  if (value.empty()) return Error{"--" + name + " needs a non-empty value"};
  options.*field = value;
  return ok_status();
}

// Options with a value, by name (without the leading "--").
const std::map<std::string, Setter>& valued_options() {
  // Built on the first call and kept for the whole run. parse_options calls this function twice
  // and compares an iterator of one call with end() of the other, which is valid only because both
  // refer to the same map.
  static const std::map<std::string, Setter> table = {
      {"script",
       [](GameOptions& o, const std::string& v) { return set_text(&GameOptions::script_file, o, v, "script"); }},
      {"data", [](GameOptions& o, const std::string& v) { return set_text(&GameOptions::data_dir, o, v, "data"); }},
      {"log", [](GameOptions& o, const std::string& v) { return set_text(&GameOptions::log_file, o, v, "log"); }},
      {"report",
       [](GameOptions& o, const std::string& v) { return set_text(&GameOptions::report_file, o, v, "report"); }},
      {"scene", [](GameOptions& o, const std::string& v) { return set_text(&GameOptions::scene, o, v, "scene"); }},
      {"assets",
       [](GameOptions& o, const std::string& v) -> Status {
         if (Status set = set_text(&GameOptions::assets_dir, o, v, "assets"); !set) return set;
         // Made absolute now: the configuration reads its shipped document through a file://
         // address, which a relative path does not make.
         std::error_code ec;
         const std::filesystem::path absolute = std::filesystem::absolute(v, ec);
         // When the current folder cannot be read, ec is set instead of an exception thrown, and
         // the path stays as set_text stored it.
         if (!ec) o.assets_dir = absolute.lexically_normal().string();
         return ok_status();
       }},
      {"seed",
       [](GameOptions& o, const std::string& v) -> Status {
         auto seed = parse_number<std::uint64_t>(v);
         if (!seed) return Error{"--seed needs a whole number from 0 to 18446744073709551615, not \"" + v + "\""};
         o.seed = *seed;
         return ok_status();
       }},
      {"max-seconds",
       [](GameOptions& o, const std::string& v) -> Status {
         auto seconds = parse_number<double>(v);
         // from_chars also reads "inf" and "nan" as doubles. A NaN would pass the <= 0 test, as
         // every comparison with it is false, so isfinite has to catch it.
         if (!seconds || !std::isfinite(*seconds) || *seconds <= 0) {
           return Error{"--max-seconds needs a positive number of seconds, not \"" + v + "\""};
         }
         o.max_seconds = *seconds;
         // Tells an explicit "--max-seconds 600" from the default of 600: game_main lifts the
         // limit in a window only when this is false.
         o.max_seconds_given = true;
         return ok_status();
       }},
      {"connectivity",
       [](GameOptions& o, const std::string& v) -> Status {
         static const std::map<std::string, NetworkReachability> names = {
             {"none", NetworkReachability::NotReachable},
             {"carrier", NetworkReachability::ReachableViaCarrierDataNetwork},
             {"wifi", NetworkReachability::ReachableViaLocalAreaNetwork}};
         auto found = names.find(v);
         if (found == names.end()) return Error{"--connectivity needs none, carrier or wifi, not \"" + v + "\""};
         o.connectivity = found->second;
         return ok_status();
       }},
      {"levels",
       [](GameOptions& o, const std::string& v) -> Status {
         auto runs = parse_number<int>(v);
         // Zero is refused because in autoplay_runs it means "until the time limit", which is had
         // by leaving the option out.
         if (!runs || *runs < 1) return Error{"--levels needs a positive number of level runs, not \"" + v + "\""};
         o.autoplay_runs = *runs;
         return ok_status();
       }},
      {"level",
       [](GameOptions& o, const std::string& v) -> Status {
         auto level = parse_number<int>(v);
         // Zero is refused here too: it is the default that stands for the highest unlocked level.
         if (!level || *level < 1 || *level > 18) return Error{"--level needs a level from 1 to 18, not \"" + v + "\""};
         o.autoplay_level = *level;
         return ok_status();
       }},
      {"mode",
       [](GameOptions& o, const std::string& v) -> Status {
         // The word is only checked here and stored as text; game_main converts it again with the
         // same function, so its fallback to Levels is not needed for a word that passed.
         if (!autoplay_mode_from_name(v)) return Error{"--mode needs levels, kill-count or arcade, not \"" + v + "\""};
         o.autoplay_mode = v;
         return ok_status();
       }},
      {"size",
       [](GameOptions& o, const std::string& v) -> Status {
         std::optional<std::vector<int>> sides = parse_list(v, 'x', 2);
         // The test of sides comes first because the later ones read its elements; parse_list has
         // made sure there are exactly two.
         if (!sides || (*sides)[0] < kMinScreen || (*sides)[0] > kMaxScreen || (*sides)[1] < kMinScreen ||
             (*sides)[1] > kMaxScreen) {
           return Error{"--size needs WxH in pixels, each from 320 to 8192, not \"" + v + "\""};
         }
         o.screen_width = (*sides)[0];
         o.screen_height = (*sides)[1];
         return ok_status();
       }},
      {"safe-area",
       [](GameOptions& o, const std::string& v) -> Status {
         std::optional<std::vector<int>> insets = parse_list(v, ',', 4);
         if (!insets || std::any_of(insets->begin(), insets->end(), [](int i) { return i < 0 || i > kMaxScreen; })) {
           return Error{"--safe-area needs L,T,R,B in pixels from 0 to 8192, not \"" + v + "\""};
         }
         o.safe_area = SafeArea{(*insets)[0], (*insets)[1], (*insets)[2], (*insets)[3]};
         return ok_status();
       }},
      {"platform",
       [](GameOptions& o, const std::string& v) -> Status {
         auto platform = platform_from_name(v);
         if (!platform) return Error{"--platform needs one of android, ios, windows, linux, osx, not \"" + v + "\""};
         o.platform = *platform;
         return ok_status();
       }},
  };
  return table;
}

}  // namespace

std::optional<RuntimePlatform> platform_from_name(const std::string& name) {
  static const std::map<std::string, RuntimePlatform> names = {
      {"android", RuntimePlatform::Android},       {"ios", RuntimePlatform::IPhonePlayer},
      {"windows", RuntimePlatform::WindowsPlayer}, {"linux", RuntimePlatform::LinuxPlayer},
      {"osx", RuntimePlatform::OSXPlayer},
  };
  // The match is exact and case-sensitive: "Android" gives nothing.
  auto it = names.find(name);
  if (it == names.end()) return std::nullopt;
  return it->second;
}

Result<GameOptions> parse_options(const std::vector<std::string>& args) {
  GameOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A bare "--" is refused along with words that lack the dashes, as it carries no option name.
    if (!arg.starts_with("--") || arg.size() == 2) {
      return Error{"unexpected argument \"" + arg + "\" (see: fps-game --help)"};
    }
    std::string name = arg.substr(2);
    std::optional<std::string> inline_value;
    // Only the first '=' splits, so a value may hold more of them: "--data=a=b" gives the name
    // "data" and the value "a=b".
    if (auto eq = name.find('='); eq != std::string::npos) {
      inline_value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    static const std::map<std::string, bool GameOptions::*> flags = {
        {"help", &GameOptions::help},         {"fresh", &GameOptions::fresh},
        {"headless", &GameOptions::headless}, {"fullscreen", &GameOptions::fullscreen},
        {"show-fps", &GameOptions::show_fps}, {"autoplay", &GameOptions::autoplay},
    };
    // Flags come before valued options so that a flag never takes the next argument as its value.
    // "--fresh=1" is an error rather than a way to switch the flag on or off.
    if (auto flag = flags.find(name); flag != flags.end()) {
      if (inline_value) return Error{"--" + name + " takes no value"};
      options.*(flag->second) = true;
      continue;
    }
    auto option = valued_options().find(name);
    if (option == valued_options().end()) {
      return Error{"unknown option --" + name + " (see: fps-game --help)"};
    }
    std::string value;
    if (inline_value) {
      value = *inline_value;
    } else if (i + 1 < args.size()) {
      // Moving i on keeps the loop from reading the value again as an option. The value is taken
      // whatever it looks like: "--log --fresh" names a log file "--fresh" and does not set the
      // flag.
      value = args[++i];
    } else {
      return Error{"--" + name + " needs a value"};
    }
    // The setter's text already names the option, so it is passed on unchanged. When an option is
    // given twice, the later value overwrites the earlier one.
    if (Status set = option->second(options, value); !set) return Error{set.error()};
  }
  const SafeArea& safe = options.safe_area;
  // Checked after the loop because --size may follow --safe-area. At least one pixel must remain
  // each way: on a 1280 wide screen, insets of 640 and 640 are refused, while 640 and 639 pass.
  if (safe.left + safe.right >= options.screen_width || safe.top + safe.bottom >= options.screen_height) {
    return Error{"--safe-area leaves nothing of the " + std::to_string(options.screen_width) + "x" +
                 std::to_string(options.screen_height) + " screen"};
  }
  // data_dir can be compared with empty because set_text lets no empty value through.
  if (options.fresh && !options.data_dir.empty()) {
    return Error{"--fresh and --data name two different data folders: give one of them"};
  }
  return options;
}

// The defaults and ranges in this text are written by hand. A change to a default in GameOptions,
// to the screen limits or to a setter's range must be repeated here, and in the setter's error
// text where it names the range.
std::string usage_text() {
  return R"(Usage: fps-game [options]

Runs the game on a simulated phone and writes the session log (every diagnostic line,
stamped with the game's real clock). With a display it plays in a 1280 x 720 window, a frame
per screen refresh; without one (or with --headless) it runs headless, one frame of 1/60 s
after the other as fast as the machine allows.

Options:
  --script FILE        run the commands of FILE (one a line, see README.md); without one the
                       session runs until the game quits or the time limit
  --seed N             seed of the random numbers and the simulated ad market (default 1)
  --data DIR           persistent data folder: settings and caches survive between runs
                       (default $XDG_DATA_HOME/fps-game, or ~/.local/share/fps-game)
  --fresh              a new temporary data folder, deleted at exit
  --platform NAME      android (default), ios, windows, linux or osx
  --connectivity C     the phone's connection at start: none (default: offline, only the
                       shipped configuration document is read), carrier or wifi
  --log FILE           write the session log to FILE (default: stderr)
  --report FILE        write the session report at the end: JSON, or one HTML page
                       when FILE ends in .html
  --max-seconds S      end the session after S seconds of the game's real clock (default 600
                       headless, no limit in a window)
  --scene NAME         start in the scene NAME instead of the first of the build list
  --assets DIR         streaming assets folder (default: the build's StreamingAssets)
  --headless           no window, even with a display
  --fullscreen         the window covers the screen
  --show-fps           a frame-rate counter near the window's top right corner
  --size WxH           the screen in pixels (default 1280x720): the window's size, or the
                       headless screen the UI is laid out on
  --safe-area L,T,R,B  pixels of the left, top, right and bottom edges (a notch) that the
                       buttons keep clear of (default 0,0,0,0)
  --autoplay           the auto-player plays: through the menu into the highest level
                       unlocked, walking to the enemies and shooting, closing ads, on to
                       the next level after a win and again after a loss
  --levels N           the auto-player stops after N level runs (default: the time limit)
  --level N            the level (1..18) it picks in the menu (default: the highest unlocked)
  --mode M             what it plays: levels (default), kill-count or arcade
  --help               show this text

Exit status: 0 when the session ends (quit, end of script, time limit); 1 on bad options, an
unreadable script or a script error.
)";
}

}  // namespace fps::app
