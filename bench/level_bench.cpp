// One second of game time (60 frames of 1/60 s) of a whole level in the gameplay scene:
// BM_LevelSecond/<level> plays menu level <level> with every enemy awake and every pursuer
// chasing the player (a shooting range of 0), the player too tough to die. The counter
// "times_real_time" is game seconds per wall second.
//
// Each repetition plays the first minute of a fresh level: the seconds of a chase differ
// (enemies crossing the rooms cost more than a crowd already pressing on the player), so a
// fixed run makes the figure comparable from run to run and build to build.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/play_mode.h"
#include "app/scenes.h"
#include "combat/enemy_follow_script.h"
#include "game/saved_keys.h"
#include "platform/fpskit.h"
#include "platform/scenes.h"
#include "platform/settings.h"
#include "runtime/physics_world.h"
#include "runtime/testing.h"
#include "runtime/world.h"

namespace fps {
namespace {

void wake_every_enemy(const Ref<SceneObject>& object) {
  if (!object) return;
  if (object->name == "Enemy") {
    object->set_active(true);
    if (Ref<EnemyFollowScript> follow = object->get_component<EnemyFollowScript>()) follow->range = 0;
  }
  for (int i = 0; i < object->child_count(); ++i) wake_every_enemy(object->child(i));
}

// One game second; its own function so that a profiler can count it alone
// (valgrind --tool=callgrind --toggle-collect='*play_one_second*').
[[gnu::noinline]] void play_one_second(TestRuntime& rt) { rt.step(60); }

void BM_LevelSecond(benchmark::State& state) {
  TestRuntimeOptions options;
  options.streaming_assets_path = std::string(FPS_SOURCE_DIR) + "/assets";
  TestRuntime rt(options);
  app::play_mode = app::PlayMode::Menu;
  settings().set_int(kLevelIndexKey, static_cast<int>(state.range(0)));
  rt->add_scene("gameplay", app::gameplay_scene().build);
  load_scene("gameplay");
  rt.step(2);  // built, then started: the level is shown
  for (const Ref<SceneObject>& root : rt->world().roots()) wake_every_enemy(root);
  Ref<SceneObject> player = find_object("Player");
  if (!player) {
    state.SkipWithError("no player");
    return;
  }
  player->get_component<FpsPlayer>()->health = 1e9f;
  rt.step();
  for (auto _ : state) play_one_second(rt);
  state.counters["times_real_time"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["colliders"] = rt->physics().collider_count();
}
BENCHMARK(BM_LevelSecond)
    ->Arg(1)
    ->Arg(18)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace fps
