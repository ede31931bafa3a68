// Cost of one frame as the scene grows, beside the floor of a plain virtual call per
// component, the cost of timed calls and routines that are waiting, not due, and of the
// structural work that must stay linear: destroying many children of one parent, and
// restarting routines while time is frozen.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/engine.h"
#include "platform/routines.h"
#include "platform/time.h"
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
__attribute__((optimize("no-devirtualize", "no-devirtualize-speculatively")))
void BM_PlainVirtualCall(benchmark::State& state) {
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

}  // namespace
}  // namespace fps
