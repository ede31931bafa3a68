#include "app/session/game_main.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

#include "app/scenes/scene_list.h"
#include "app/session/ad_script_commands.h"
#include "app/session/autoplay.h"
#include "app/session/data_folders.h"
#include "app/session/game_options.h"
#include "app/session/report_sections.h"
#include "app/session/script_commands.h"
#include "app/session/session.h"
#include "app/session/window_driver.h"
#include "report/ads_report.h"
#include "report/session_report.h"
#include "report/session_summary.h"

namespace fps::app {
namespace {

int fail(std::ostream& err, const std::string& what) {
  err << "fps-game: " << what << '\n';
  return 1;
}

Result<std::string> read_file(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return Error{"cannot read the script " + path + ": it is a folder"};
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{"cannot read the script " + path};
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return Error{"cannot read the script " + path};
  return text.str();
}

}  // namespace

int game_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const auto wall_start = std::chrono::steady_clock::now();
  Result<GameOptions> parsed = parse_options(args);
  if (!parsed) return fail(err, parsed.error());
  const GameOptions& options = parsed.value();
  if (options.help) {
    out << usage_text();
    return 0;
  }

  // Everything that can be wrong with the command line is found before the first frame.
  CommandTable commands = standard_commands();
  add_ad_commands(commands);
  AutoPlayer* bot = nullptr;  // set once the session is made, for "autoplay on|off"
  add_autoplay_command(commands, &bot);
  Script script;
  if (!options.script_file.empty()) {
    Result<std::string> text = read_file(options.script_file);
    if (!text) return fail(err, text.error());
    Result<Script> read = parse_script(text.value(), commands);
    if (!read) return fail(err, read.error());
    script = std::move(read).value();
  }

  std::vector<SceneEntry> scenes = game_scenes();
  if (!options.scene.empty()) {
    bool known = false;
    for (const auto& scene : scenes) known = known || scene.name == options.scene;
    if (!known) return fail(err, "no scene named \"" + options.scene + "\"");
  }

  SessionSetup setup;
  setup.wall_start = wall_start;
  setup.seed = options.seed;
  setup.platform = options.platform;
  setup.max_seconds = options.max_seconds;
  setup.first_scene = options.scene;
  setup.screen_width = options.screen_width;
  setup.screen_height = options.screen_height;
  setup.safe_area = options.safe_area;
  setup.assets_dir = options.assets_dir.empty() ? default_assets_dir() : options.assets_dir;
  std::error_code ec;
  if (!std::filesystem::is_directory(setup.assets_dir, ec)) {
    return fail(err, "streaming assets folder " + setup.assets_dir + " does not exist");
  }

  std::unique_ptr<FreshFolder> fresh;
  if (options.fresh) {
    auto made = FreshFolder::make();
    if (!made) return fail(err, made.error());
    fresh = std::move(made).value();
    setup.data_dir = fresh->path();
  } else if (!options.data_dir.empty()) {
    setup.data_dir = options.data_dir;
  } else {
    Result<std::string> dir = default_data_dir();
    if (!dir) return fail(err, dir.error());
    setup.data_dir = dir.value();
  }
  std::filesystem::create_directories(setup.data_dir, ec);
  if (!std::filesystem::is_directory(setup.data_dir, ec)) {
    return fail(err, "cannot make the data folder " + setup.data_dir);
  }

  std::ofstream log_file;
  if (!options.log_file.empty()) {
    log_file.open(options.log_file, std::ios::binary | std::ios::trunc);
    if (!log_file) return fail(err, "cannot write the log " + options.log_file);
  }
  std::ostream& log = options.log_file.empty() ? err : log_file;

  // The window, when there is a display; without one the game runs headless without a word.
  // A display that cannot be used is worth a line.
  std::unique_ptr<FrameDriver> window;
  if (!options.headless && display_present()) {
    auto opened = open_window_driver(WindowChoice{options.fullscreen, options.show_fps, setup.assets_dir + "/sounds",
                                                  options.screen_width, options.screen_height});
    if (opened) {
      window = std::move(opened).value();
    } else {
      err << "fps-game: no window (" << opened.error() << "), running headless\n";
    }
  }
  // A person in a window plays until they quit, unless a limit was asked for.
  if (window && !options.max_seconds_given) setup.max_seconds = std::numeric_limits<double>::infinity();

  Session session(setup, std::move(scenes), log);
  session.device().set_reachability(options.connectivity);
  session.runtime().make_current();
  moment_tally().start();  // the report's "ads" counts every moment from the first frame
  if (window) session.set_frame_driver(std::move(window));
  SessionWatches watches;
  watches.install(session);  // after the driver: the frames are timed as a window's or headless
  AutoplaySetup autoplay;
  autoplay.mode = autoplay_mode_from_name(options.autoplay_mode).value_or(AutoplayMode::Levels);
  autoplay.runs = options.autoplay_runs;
  if (options.autoplay_level > 0) autoplay.level = options.autoplay_level;
  AutoPlayer player(session, commands, autoplay);
  bot = &player;
  if (!options.script_file.empty()) {
    // With a script the auto-player plays its waits (as after "autoplay on").
    if (options.autoplay) session.set_wait_driver([&player](double until) { player.play_until(until); });
    session.run_script(script, commands);
  } else if (options.autoplay) {
    session.run_frames(1);  // the first frame builds the start scene
    player.play_until_done();
    if (!session.ended()) session.end_autoplay();
  } else {
    session.run_until_end();
  }
  SessionReport sections = standard_report(options.seed);
  watches.add_sections(sections);
  const nlohmann::json report = sections.build(session);
  // After the log (or on the terminal when the log goes to a file): the session in one block.
  err << session_summary(report);
  err.flush();
  if (!options.report_file.empty()) {
    Status written = write_report(report, options.report_file);
    if (!written) return fail(err, written.error());
  }
  return 0;
}

}  // namespace fps::app
