// Cost of one frame as the scene grows, beside the floor of a plain virtual call per
// component, the cost of timed calls and routines that are waiting, not due, and of the
// structural work that must stay linear: destroying or re-parenting many children of one
// parent, restarting routines while time is frozen, leaving many subscriptions, destroying
// one root among many, and listing deeply nested UI.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/engine.h"
#include "platform/event.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/routines.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "runtime/ui_tree.h"
#include "sim/testing.h"

namespace fps {
namespace {

class Empty : public Component {
 protected:
  void on_frame() override {}
};

struct PlainBase {
  virtual ~PlainBase() = default;
  virtual void on_frame() = 0;
};
struct PlainEmpty : PlainBase {
  void on_frame() override {}
};

void BM_FrameEmptyComponents(benchmark::State& state) {
  TestRuntime rt;
  for (long i = 0; i < state.range(0); ++i) create_object("o")->add_component<Empty>();
  rt.step();  // every component has started
  for (auto _ : state) rt->step(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameEmptyComponents)->Arg(1000)->Arg(10000)->Arg(100000);

// The compiler must make a real indirect call here, as the frame loop does, instead of
// guessing the one derived class it can see in this file.
__attribute__((optimize("no-devirtualize", "no-devirtualize-speculatively"))) void BM_PlainVirtualCall(
    benchmark::State& state) {
  std::vector<std::unique_ptr<PlainBase>> objects;
  for (long i = 0; i < state.range(0); ++i) objects.push_back(std::make_unique<PlainEmpty>());
  benchmark::DoNotOptimize(objects.data());
  for (auto _ : state) {
    for (auto& o : objects) o->on_frame();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainVirtualCall)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_PendingTimedCalls(benchmark::State& state) {
  TestRuntime rt;
  auto host = create_object("host")->add_component<Empty>();
  for (long i = 0; i < state.range(0); ++i) host->invoke([] {}, 1e6f);
  rt.step();
  for (auto _ : state) rt->step(1.0 / 60);
}
BENCHMARK(BM_PendingTimedCalls)->Arg(10000);

Routine long_wait() { co_await wait_seconds(1e6f); }

void BM_PendingRoutines(benchmark::State& state) {
  TestRuntime rt;
  auto host = create_object("host")->add_component<Empty>();
  for (long i = 0; i < state.range(0); ++i) host->start_routine(long_wait());
  rt.step();
  for (auto _ : state) rt->step(1.0 / 60);
}
BENCHMARK(BM_PendingRoutines)->Arg(10000);

// Destroying every child of one parent, one destroy() call each, then the frame that
// carries it out: linear in the number of children.
void BM_DestroyChildrenOneByOne(benchmark::State& state) {
  TestRuntime rt;
  for (auto _ : state) {
    state.PauseTiming();
    auto parent = create_object("parent");
    std::vector<Ref<SceneObject>> children;
    for (long i = 0; i < state.range(0); ++i) children.push_back(create_object("child", parent));
    state.ResumeTiming();
    for (auto& child : children) destroy(child);
    rt->step(1.0 / 60);
    state.PauseTiming();
    destroy(parent);
    rt->step(1.0 / 60);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DestroyChildrenOneByOne)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Stopping and starting a routine with a game-time wait while the time scale is 0: the
// stopped waits must not pile up.
void BM_RestartRoutinesWhileFrozen(benchmark::State& state) {
  TestRuntime rt;
  auto host = create_object("host")->add_component<Empty>();
  set_time_scale(0);
  for (auto _ : state) {
    host->stop_all_routines();
    host->start_routine(long_wait());
  }
  state.counters["queued_waits"] = static_cast<double>(rt->scheduler().queued_waits());
}
BENCHMARK(BM_RestartRoutinesWhileFrozen);

// Moving every child of one parent under another, one set_parent() each, front first:
// linear in the number of children.
void BM_ReparentChildrenOneByOne(benchmark::State& state) {
  TestRuntime rt;
  for (auto _ : state) {
    state.PauseTiming();
    auto from = create_object("from");
    auto to = create_object("to");
    std::vector<Ref<SceneObject>> children;
    for (long i = 0; i < state.range(0); ++i) children.push_back(create_object("child", from));
    state.ResumeTiming();
    for (auto& child : children) child->set_parent(to);
    state.PauseTiming();
    destroy(from);
    destroy(to);
    rt->step(1.0 / 60);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReparentChildrenOneByOne)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Leaving every subscription of an event one by one, oldest first.
void BM_UnsubscribeOneByOne(benchmark::State& state) {
  TestRuntime rt;
  for (auto _ : state) {
    state.PauseTiming();
    Event<int> event;
    std::vector<Event<int>::Token> tokens;
    for (long i = 0; i < state.range(0); ++i) tokens.push_back(event.subscribe([](int) {}));
    state.ResumeTiming();
    for (auto token : tokens) event.unsubscribe(token);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UnsubscribeOneByOne)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Destroying one root object in a scene of many roots, and the frame that carries it out:
// it looks at its own scene's roots once, whatever the other scenes hold.
void BM_DestroyOneRootAmongMany(benchmark::State& state) {
  TestRuntime rt;
  for (long i = 0; i < state.range(0); ++i) dont_destroy_on_load(create_object("kept"));
  for (auto _ : state) {
    destroy(create_object("shot"));
    rt->step(1.0 / 60);
  }
}
BENCHMARK(BM_DestroyOneRootAmongMany)->Arg(1000)->Arg(100000);

// Listing the UI of a chain of nested widgets (each inside the one before): every element's
// rectangle comes from its parent's, not from a walk up to the canvas.
void BM_ListNestedUi(benchmark::State& state) {
  TestRuntime rt;
  auto parent = create_object("canvas");
  parent->add_component<Canvas>();
  for (long i = 0; i < state.range(0); ++i) {
    parent = create_object("panel", parent);
    parent->add_component<RectTransform>();
    parent->add_component<Panel>();
  }
  for (auto _ : state) benchmark::DoNotOptimize(ui_elements(rt->world()));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListNestedUi)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Many trigger contacts beginning in one frame (a pickup field spawned over a floor): each
// pair finds its colliders by a table made once for the frame.
void BM_ManyContactsBeginInOneFrame(benchmark::State& state) {
  TestRuntime rt;
  auto floor = create_object("floor")->add_component<BoxCollider>();
  floor->size = {1000, 1, 1000};
  floor->is_static = true;
  rt->step(1.0 / 60);
  // Built by a template, so that every collider joins as a trigger: one flagged after it
  // joined is taken out of Bullet and put back, and Bullet's removal of a body looks through
  // every pair it keeps, which would swamp the lookup measured here.
  const Template pickups{"field", [n = state.range(0)](SceneObject& root) {
                           for (long i = 0; i < n; ++i) {
                             auto pickup = create_object("pickup", root.ref());
                             pickup->transform.set_position(
                                 {static_cast<float>(i % 300) * 2 - 300, 0.4f, static_cast<float>(i / 300) * 2});
                             pickup->add_component<SphereCollider>()->is_trigger = true;
                           }
                         }};
  for (auto _ : state) {
    state.PauseTiming();
    auto field = instantiate(pickups);
    state.ResumeTiming();
    rt->step(1.0 / 60);
    state.PauseTiming();
    destroy(field);
    rt->step(1.0 / 60);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ManyContactsBeginInOneFrame)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

// The largest navigation mesh a level may ask for: two floors of 250 x 250 units, one above
// the other, fill the grid's 1024 x 1024 cells nearly to the cap.
void BM_NavMeshOfTheLargestLevel(benchmark::State& state) {
  TestRuntime rt;
  const std::vector<NavBox> boxes = {{{0, -0.5f, 0}, {250, 1, 250}, {}}, {{0, 5.5f, 0}, {250, 1, 250}, {}}};
  for (auto _ : state) {
    auto built = build_navmesh(boxes);
    if (!built) state.SkipWithError(built.error().c_str());
  }
}
BENCHMARK(BM_NavMeshOfTheLargestLevel)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace fps
