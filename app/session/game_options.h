#pragma once
// The command line of fps-game. Every option takes "--name VALUE" or "--name=VALUE"; flags
// (--fresh, --help, --headless, --fullscreen, --show-fps) take none. A bad command line is one error text, shown as
// "fps-game: <text>".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/result.h"
#include "runtime/ui_system.h"

namespace fps::app {

struct GameOptions {
  std::string script_file;  // empty: no script, the session runs until quit or the limit
  std::uint64_t seed = 1;   // of the runtime's random numbers and the simulated ad market
  std::string data_dir;     // empty: the user's own data folder (see default_data_dir())
  bool fresh = false;       // a new temporary data folder, deleted at exit
  RuntimePlatform platform = RuntimePlatform::Android;
  std::string log_file;            // empty: stderr
  std::string report_file;         // empty: no report
  double max_seconds = 600;        // of the runtime's real clock; then the run ends as if quit
  bool max_seconds_given = false;  // --max-seconds was on the command line (a window has no limit otherwise)
  std::string scene;               // empty: the scene at build index 0
  std::string assets_dir;          // absolute; empty: the build's StreamingAssets folder
  // The phone's connection at start. Offline by default: the configuration chain reads only
  // the shipped document, so a run never depends on whatever listens at the addresses the
  // documents name. A script's "connectivity" command changes it later.
  NetworkReachability connectivity = NetworkReachability::NotReachable;
  // The auto-player (app/autoplay.h): plays from the first frame, or after a script's
  // "autoplay on" when a script is given too.
  bool autoplay = false;
  int autoplay_runs = 0;                 // --levels: level runs to play; 0: until the time limit
  int autoplay_level = 0;                // --level: the level to pick; 0: the highest unlocked
  std::string autoplay_mode = "levels";  // --mode: levels, kill-count or arcade
  bool help = false;
  // The window: opened unless --headless, when a display is present.
  bool headless = false;
  bool fullscreen = false;
  bool show_fps = false;
  // The screen the UI is laid out on (--size WxH): the window's size, or headless the
  // screen's; and the insets of a notch or rounded corners (--safe-area L,T,R,B, pixels).
  int screen_width = 1280;
  int screen_height = 720;
  SafeArea safe_area;
};

// Reads the arguments after the program name.
Result<GameOptions> parse_options(const std::vector<std::string>& args);

// The text --help prints.
std::string usage_text();

// "android", "ios", "windows", "linux", "osx" to the platform; nothing for any other word.
std::optional<RuntimePlatform> platform_from_name(const std::string& name);

}  // namespace fps::app
