// The headless game's speed: a second of the busiest menu screen, the demo script against
// the length of its session on the runtime's clock (how many times faster than real time a
// scripted session runs; the aim is at least 1000x), and the auto-player through a level.
// Every session is offline, as fps-game starts by default, so no figure depends on what
// listens at the addresses the documents name; the rates are per second of real time.

#include <benchmark/benchmark.h>

#include <fstream>
#include <limits>
#include <ostream>
#include <sstream>
#include <streambuf>

#include "app/scenes/scene_list.h"
#include "app/session/ad_script_commands.h"
#include "app/session/autoplay.h"
#include "app/session/script_commands.h"
#include "app/session/session.h"
#include "platform/engine.h"
#include "runtime/testing.h"

namespace {

using fps::app::Session;
using fps::app::SessionSetup;

// Swallows the session log.
class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

SessionSetup setup_in(const std::string& data_dir) {
  SessionSetup setup;
  setup.data_dir = data_dir;
  setup.assets_dir = std::string(FPS_BIN_DIR) + "/../StreamingAssets";
  setup.max_seconds = std::numeric_limits<double>::infinity();  // the benchmark decides how long
  return setup;
}

// The phone starts offline, as fps-game's does (the simulated device defaults to a LAN).
void go_offline(Session& session) { session.device().set_reachability(fps::NetworkReachability::NotReachable); }

void show_again(const std::string& name) {
  fps::Ref<fps::SceneObject> object = fps::find_object(name);
  if (!object) return;
  object->set_active(false);
  object->set_active(true);
}

// One second (60 frames) of the menu with the loading screen's spinner and bar running and
// the level page sliding in, as it does every time it is shown.
void BM_HeadlessMenuSecond(benchmark::State& state) {
  fps::TempFolder data;
  NullBuffer null_buffer;
  std::ostream log(&null_buffer);
  Session session(setup_in(data.path()), fps::app::game_scenes(), log);
  go_offline(session);
  session.run_frames(2);  // the menu is built and started
  session.runtime().make_current();
  show_again("LoadingScreen");
  for (auto _ : state) {
    state.PauseTiming();
    session.runtime().make_current();
    show_again("LevelPanel");
    state.ResumeTiming();
    session.run_frames(60);
  }
  if (session.ended()) state.SkipWithError("the session ended on the way");
  state.counters["frames_per_s"] =
      benchmark::Counter(60.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessMenuSecond)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The demo script from start to quit, a fresh data folder each time. "realtime_x" is the
// session's real-clock seconds per wall-clock second: the headless speed factor;
// "gametime_x" the same for game time, which stands while the demo's ads are up (the aim is
// at least 1,000).
void BM_DemoScript(benchmark::State& state) {
  std::ifstream in(std::string(FPS_SOURCE_DIR) + "/assets/scripts/demo.txt");
  std::stringstream text;
  text << in.rdbuf();
  fps::app::CommandTable commands = fps::app::standard_commands();
  fps::app::add_ad_commands(commands);  // the demo closes its ads
  fps::Result<fps::app::Script> script = fps::app::parse_script(text.str(), commands);
  if (!script.ok()) {
    state.SkipWithError(script.error().c_str());
    return;
  }
  NullBuffer null_buffer;
  std::ostream log(&null_buffer);
  double session_seconds = 0;
  double game_seconds = 0;
  for (auto _ : state) {
    fps::TempFolder data;
    Session session(setup_in(data.path()), fps::app::game_scenes(), log);
    go_offline(session);
    session.run_script(script.value(), commands);
    session_seconds += session.runtime().real_time();
    game_seconds += session.runtime().game_time();
  }
  state.counters["realtime_x"] = benchmark::Counter(session_seconds, benchmark::Counter::kIsRate);
  state.counters["gametime_x"] = benchmark::Counter(game_seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DemoScript)->Unit(benchmark::kMillisecond)->UseRealTime();

// The auto-player from the menu through one won level run (menu level 1, its ads closed on
// the way), a fresh data folder each time. "game_x" is game seconds per wall-clock second.
void BM_AutoplayLevel(benchmark::State& state) {
  fps::app::CommandTable commands = fps::app::standard_commands();
  fps::app::add_ad_commands(commands);
  NullBuffer null_buffer;
  std::ostream log(&null_buffer);
  double game_seconds = 0;
  for (auto _ : state) {
    fps::TempFolder data;
    Session session(setup_in(data.path()), fps::app::game_scenes(), log);
    go_offline(session);
    session.run_frames(1);
    fps::app::AutoPlayer player(session, commands, {.mode = fps::app::AutoplayMode::Levels, .runs = 1, .level = {}});
    player.play_until_done();
    if (!player.done()) state.SkipWithError("the level run did not end");
    game_seconds += session.runtime().game_time();
  }
  state.counters["game_x"] = benchmark::Counter(game_seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AutoplayLevel)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
