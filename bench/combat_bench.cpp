// Combat's costs: one second of game time of a whole level (BM_LevelSecond, below); a ray
// cast through our physics wrapper beside Bullet's own ray test on the same world (what the
// wrapper adds: the sync of moving colliders, the filter of triggers and of the collider the
// ray starts in); and one path query across a large level-like navigation mesh.

#include <benchmark/benchmark.h>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/scenes/play_mode.h"
#include "app/scenes/scenes.h"
#include "combat/enemy_follow_script.h"
#include "game/saved_keys.h"
#include "platform/fpskit.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/scenes.h"
#include "platform/settings.h"
#include "runtime/physics_world.h"
#include "runtime/world.h"
#include "sim/testing.h"

namespace fps {
namespace {

// One second of game time (60 frames of 1/60 s) of a whole level in the gameplay scene:
// BM_LevelSecond/<level> plays menu level <level> with every enemy awake and every pursuer
// chasing the player (a shooting range of 0), the player too tough to die. The counter
// "times_real_time" is game seconds per wall second.
//
// Each repetition plays the first minute of a fresh level: the seconds of a chase differ
// (enemies crossing the rooms cost more than a crowd already pressing on the player), so a
// fixed run makes the figure comparable from run to run and build to build.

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
  state.counters["times_real_time"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["colliders"] = rt->physics().collider_count();
}
BENCHMARK(BM_LevelSecond)
    ->Arg(1)
    ->Arg(18)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A level of `walls` static boxes on a 100 x 100 floor, 20 enemies moving about, and rays
// from the player's eye in 256 directions round the horizon.
struct Placed {
  Vec3 centre;
  Vec3 size;
};
std::vector<Placed> walls_of(long count) {
  std::vector<Placed> walls;
  for (long i = 0; i < count; ++i) {
    float x = static_cast<float>((i * 37) % 97) - 48;
    float z = static_cast<float>((i * 61) % 89) - 44;
    bool along_x = i % 2 == 0;
    walls.push_back({{x, 1.5f, z}, along_x ? Vec3{3, 3, 0.3f} : Vec3{0.3f, 3, 3}});
  }
  return walls;
}
constexpr int kEnemies = 20;
Vec3 enemy_at(int i) { return {static_cast<float>(i * 4 - 40), 1, static_cast<float>((i * 7) % 30 - 15)}; }
Vec3 direction(int i) {
  float a = static_cast<float>(i) * 6.2831853f / 256;
  return {std::cos(a), -0.01f, std::sin(a)};
}
const Vec3 eye{0.5f, 1.6f, 0.5f};

void BM_RayCast(benchmark::State& state) {
  TestRuntime rt;
  for (const Placed& w : walls_of(state.range(0))) {
    auto o = create_object("Wall");
    o->transform.set_position(w.centre);
    auto box = o->add_component<BoxCollider>();
    box->size = w.size;
    box->is_static = true;
  }
  for (int i = 0; i < kEnemies; ++i) {
    auto o = create_object("Enemy");
    o->transform.set_position(enemy_at(i));
    o->add_component<CapsuleCollider>();
  }
  auto player = create_object("Player");
  player->transform.set_position({0.5f, 1, 0.5f});
  player->add_component<CharacterBody>();  // the ray starts inside it
  rt.step();
  int i = 0;
  long hits = 0;
  for (auto _ : state) {
    auto hit = ray_cast(eye, direction(i++ & 255), 200);
    hits += hit ? 1 : 0;
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RayCast)->Arg(1000);

// The same world straight in Bullet: closest hit, no sync, no filter. Argument 2: with
// the exact ray test for rounded shapes that the wrapper uses (1) or Bullet's default (0).
void BM_BulletRayTest(benchmark::State& state) {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btCollisionWorld world(&dispatcher, &broadphase, &configuration);
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  auto add = [&](std::unique_ptr<btCollisionShape> shape, Vec3 at) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shape.get());
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
    world.addCollisionObject(o.get());
    shapes.push_back(std::move(shape));
    objects.push_back(std::move(o));
  };
  for (const Placed& w : walls_of(state.range(0))) {
    add(std::make_unique<btBoxShape>(btVector3(w.size.x / 2, w.size.y / 2, w.size.z / 2)), w.centre);
  }
  for (int i = 0; i < kEnemies; ++i) add(std::make_unique<btCapsuleShape>(0.5f, 1.0f), enemy_at(i));
  world.updateAabbs();
  int i = 0;
  long hits = 0;
  for (auto _ : state) {
    Vec3 to = eye + direction(i++ & 255).normalized() * 200;
    btVector3 from(eye.x, eye.y, eye.z);
    btVector3 end(to.x, to.y, to.z);
    btCollisionWorld::ClosestRayResultCallback ray(from, end);
    if (state.range(1) != 0) ray.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    world.rayTest(from, end, ray);
    hits += ray.hasHit() ? 1 : 0;
    benchmark::DoNotOptimize(ray.m_closestHitFraction);
  }
  state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  for (auto& o : objects) world.removeCollisionObject(o.get());
}
BENCHMARK(BM_BulletRayTest)->Args({1000, 0})->Args({1000, 1});

// A 120 x 120 level of rooms: a 12 x 12 grid of 10 m cells, walls between them with a
// doorway in each, and a path from one corner to the other.
void BM_NavPath(benchmark::State& state) {
  TestRuntime rt;
  std::vector<NavBox> boxes{{{0, -0.5f, 0}, {120, 1, 120}, {}}};
  for (int row = 0; row < 12; ++row) {
    for (int col = 0; col < 12; ++col) {
      float x = static_cast<float>(col) * 10 - 60;
      float z = static_cast<float>(row) * 10 - 60;
      // A wall along each cell's south and west side, 7 m of it, leaving a 3 m doorway
      // placed so the way zigzags.
      float shift = (row + col) % 2 == 0 ? 1.5f : -1.5f;
      if (row > 0) boxes.push_back({{x + 5 + shift, 1.5f, z}, {7, 3, 0.4f}, {}});
      if (col > 0) boxes.push_back({{x, 1.5f, z + 5 - shift}, {0.4f, 3, 7}, {}});
    }
  }
  auto built = build_navmesh(boxes);
  if (!built) {
    state.SkipWithError(built.error().c_str());
    return;
  }
  NavPath path;
  for (auto _ : state) {
    path = find_path({-57, 0, -57}, {57, 0, 57});
    benchmark::DoNotOptimize(path);
  }
  state.counters["polygons"] = built.value().polygons;
  state.counters["corners"] = static_cast<double>(path.corners.size());
  state.counters["length"] = path.length();
  state.counters["complete"] = path.complete ? 1 : 0;
}
BENCHMARK(BM_NavPath);

}  // namespace
}  // namespace fps
