// The object and component lifecycle, as the frame loop runs it.

#include <gtest/gtest.h>

#include <thread>

#include "platform/engine.h"
#include "platform/process_static.h"
#include "platform/time.h"
#include "runtime/testing.h"
#include "tests/runtime/probe.h"

namespace fps {
namespace {

using testing::events_of;
using testing::Journal;
using testing::Probe;
using Events = std::vector<std::string>;

// Probes of one test share a journal, so a test can compare event order across objects, or pick
// out one label with events_of. GoogleTest builds a new fixture per test, so frame counts and
// objects start over each time.
class WorldTest : public ::testing::Test {
 protected:
  // The free functions such as create_object take no runtime argument. They act on the current
  // one, which this member becomes when the fixture is built.
  BareTestRuntime rt;
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();

  // The label serves twice, as the object's name for find_object and as the prefix of its journal
  // entries.
  Ref<Probe> probe_on_new_object(const std::string& label) {
    return create_object(label)->add_component<Probe>(journal, label);
  }
};

TEST_F(WorldTest, CreatedAndEnabledAtOnceThenStartedInTheNextFrameBeforeItsFirstFrame) {
  auto probe = probe_on_new_object("a");
  // No step has run yet, so both callbacks came from inside add_component.
  EXPECT_EQ(events_of(*journal, "a"), (Events{"created", "enabled"}));

  rt.step();
  EXPECT_EQ(events_of(*journal, "a"), (Events{"created", "enabled", "started", "frame", "gui"}));
  rt.step();
  EXPECT_EQ(probe->frames, 2);
}

TEST_F(WorldTest, ComponentsOfOneObjectWakeInComponentOrder) {
  auto object = create_object("o");
  object->add_component<Probe>(journal, "first");
  object->add_component<Probe>(journal, "second");
  // The first component is enabled before the second is created, because each add_component call
  // wakes its component before returning.
  EXPECT_EQ(*journal, (Journal{"first:created", "first:enabled", "second:created", "second:enabled"}));
  journal->clear();
  rt.step();
  // A phase finishes for both components before the next phase begins. Running one component
  // through started, frame and gui before the other would fail here.
  EXPECT_EQ(*journal,
            (Journal{"first:started", "second:started", "first:frame", "second:frame", "first:gui", "second:gui"}));
}

TEST_F(WorldTest, ObjectMadeDuringOnFrameStartsInTheNextFrame) {
  auto maker = probe_on_new_object("maker");
  Ref<Probe> made;
  // The callback runs again in the second step. Without the check it would make another "made"
  // object there, and the extra created and enabled entries would break the last comparison.
  maker->when_frame = [&] {
    if (!made) made = probe_on_new_object("made");
  };
  rt.step();
  EXPECT_EQ(events_of(*journal, "made"), (Events{"created", "enabled"}));
  rt.step();
  EXPECT_EQ(events_of(*journal, "made"), (Events{"created", "enabled", "started", "frame", "gui"}));
}

TEST_F(WorldTest, ObjectMadeDuringOnStartedDoesNotStartInTheSameFrame) {
  auto maker = probe_on_new_object("maker");
  // No guard is needed here, unlike in on_frame, because a component is started once.
  maker->when_started = [&] { probe_on_new_object("made"); };
  rt.step();
  EXPECT_EQ(events_of(*journal, "made"), (Events{"created", "enabled"}));
  rt.step();
  // Index 2 is the entry right after created and enabled.
  EXPECT_EQ(events_of(*journal, "made")[2], "started");
}

TEST_F(WorldTest, BuilderSetsFieldsBeforeCallbacksAndInactiveObjectsWaitForActivation) {
  Template templ{"enemy", [&](SceneObject& root) {
                   auto probe = root.add_component<Probe>(journal, "root");
                   // The hook is installed after add_component has returned, which works because
                   // the builder holds on_created back. Outside a builder the callback would
                   // already have run, and frames would not become 100.
                   probe->when_created = [probe] { probe->frames = 100; };  // set before on_created
                   auto hidden = create_object("hidden", root.ref());
                   // Being inactive outlasts the builder: when instantiate wakes the root, this
                   // child stays without even its created event until it is activated below.
                   hidden->set_active(false);
                   hidden->add_component<Probe>(journal, "hidden");
                   EXPECT_TRUE(journal->empty());  // nothing runs while the builder runs
                 }};
  auto root = instantiate(templ, {1, 2, 3});
  EXPECT_EQ(root->get_component<Probe>()->frames, 100);
  EXPECT_EQ(events_of(*journal, "root"), (Events{"created", "enabled"}));
  EXPECT_TRUE(events_of(*journal, "hidden").empty());
  EXPECT_EQ(root->transform.position(), (Vec3{1, 2, 3}));

  rt.step();
  // The step before this shows that frames alone do not wake the child. Activation then creates
  // and enables it inside the call.
  root->child(0)->set_active(true);
  EXPECT_EQ(events_of(*journal, "hidden"), (Events{"created", "enabled"}));
}

TEST_F(WorldTest, DeactivatingRunsOnDisabledForTheWholeSubtreeAndStopsFrames) {
  auto parent = create_object("parent");
  auto child = create_object("child", parent);
  auto probe = child->add_component<Probe>(journal, "child");
  rt.step();
  parent->set_active(false);
  EXPECT_FALSE(child->active_in_hierarchy());
  // The child's own flag is untouched by the parent's, which is how it comes back by itself when
  // the parent is reactivated.
  EXPECT_TRUE(child->active_self());
  EXPECT_EQ(events_of(*journal, "child").back(), "disabled");
  rt.step(3);
  // The one frame counted is from the step before the deactivation; the three steps since added
  // nothing.
  EXPECT_EQ(probe->frames, 1);
  parent->set_active(true);
  rt.step();
  EXPECT_EQ(probe->frames, 2);
  // Reactivation brings a second enabled but no second started.
  EXPECT_EQ(events_of(*journal, "child"),
            (Events{"created", "enabled", "started", "frame", "gui", "disabled", "enabled", "frame", "gui"}));
}

TEST_F(WorldTest, ComponentDisabledBeforeItsFirstFrameStartsWhenEnabledAgain) {
  auto probe = probe_on_new_object("p");
  // Disabling before the first step means the start is still owed. It is kept through the two idle
  // steps rather than dropped or run while disabled.
  probe->set_enabled(false);
  rt.step(2);
  EXPECT_EQ(events_of(*journal, "p"), (Events{"created", "enabled", "disabled"}));
  // Enabling runs on_enabled at once, while the owed start waits for the step and comes ahead of
  // the first frame.
  probe->set_enabled(true);
  rt.step();
  EXPECT_EQ(events_of(*journal, "p"), (Events{"created", "enabled", "disabled", "enabled", "started", "frame", "gui"}));
}

TEST_F(WorldTest, DestroyIsDeferredToTheEndOfTheFrameAndTheRestOfTheFrameStillRuns) {
  auto victim = probe_on_new_object("victim");
  auto killer = probe_on_new_object("killer");
  Ref<SceneObject> victim_object = victim->object().ref();
  bool victim_answered = false;
  killer->when_frame = [&] {
    // Waiting for the second frame gives the victim one complete frame first, so its journal shows
    // a normal frame and then the frame in which it is destroyed.
    if (killer->frames != 2) return;
    destroy(victim_object);
    // This has to be sampled inside the callback, since the Ref is empty once the step ends. It
    // records that the object can still be reached and reports its pending state.
    victim_answered = victim_object && victim_object->destroy_pending();
  };
  rt.step(2);
  EXPECT_TRUE(victim_answered);
  EXPECT_FALSE(victim_object);
  EXPECT_FALSE(victim);
  // The victim walked before the killer, and its gui pass came after the destroy call.
  EXPECT_EQ(events_of(*journal, "victim"),
            (Events{"created", "enabled", "started", "frame", "gui", "frame", "gui", "disabled", "destroyed"}));
}

TEST_F(WorldTest, DestroyingAParentTakesItsChildrenAndOnlyRunsDestroyedForCreatedComponents) {
  auto parent = create_object("parent");
  parent->add_component<Probe>(journal, "parent");
  auto child = create_object("child", parent);
  child->add_component<Probe>(journal, "child");
  auto never_live = create_object("never", parent);
  never_live->set_active(false);
  never_live->add_component<Probe>(journal, "never");
  // No step has run, so the child was created and enabled but not started. That is enough to earn
  // it a destroyed event, while the inactive object's probe gets no events at all.
  destroy(parent);
  rt.step();
  EXPECT_FALSE(child);
  EXPECT_FALSE(never_live);
  EXPECT_EQ(events_of(*journal, "child").back(), "destroyed");
  EXPECT_TRUE(events_of(*journal, "never").empty());
  EXPECT_EQ(rt->world().frame_list_size(), 0u);
}

TEST_F(WorldTest, DestroyingDuringTheFrameWalkSkipsNothingElse) {
  std::vector<Ref<Probe>> probes;
  for (int i = 0; i < 5; ++i) probes.push_back(probe_on_new_object("p" + std::to_string(i)));
  rt.step();
  // p1 disables p2 and p3 mid-walk; p4 still gets its frame, p2 and p3 do not.
  probes[1]->when_frame = [&] {
    probes[2]->set_enabled(false);
    // This takes p3 out through its object, where p2 went out through its component, so both ways
    // of leaving are tried during one walk.
    probes[3]->object().set_active(false);
    probes[1]->when_frame = nullptr;
  };
  rt.step();
  EXPECT_EQ(probes[0]->frames, 2);
  // The single frame is from the step before the hook was set. p2 and p3 come after p1 in the
  // walk, so they were dropped before their turn in the second step.
  EXPECT_EQ(probes[2]->frames, 1);
  EXPECT_EQ(probes[3]->frames, 1);
  EXPECT_EQ(probes[4]->frames, 2);
  probes[2]->set_enabled(true);
  rt.step();
  EXPECT_EQ(probes[2]->frames, 2);
}

TEST_F(WorldTest, ComponentsWithoutAPerFrameCallbackLeaveThatWalk) {
  struct Bare : Component {};
  for (int i = 0; i < 3; ++i) create_object("bare")->add_component<Bare>();
  auto probe = probe_on_new_object("p");
  rt.step(2);
  // Four components were added, three Bare and one Probe, and the probe is what remains after two
  // steps.
  EXPECT_EQ(rt->world().frame_list_size(), 1u);
  // Re-enabled, it does not come back; the probe keeps its frames.
  auto bare = find_object("bare")->get_component<Bare>();
  bare->set_enabled(false);
  bare->set_enabled(true);
  rt.step();
  EXPECT_EQ(rt->world().frame_list_size(), 1u);
  EXPECT_EQ(probe->frames, 3);
}

TEST_F(WorldTest, RefsAreEmptyAfterDestroyAndDereferencingOneIsCaught) {
  auto probe = probe_on_new_object("p");
  Ref<SceneObject> object = probe->object().ref();
  // A Ref to the base type follows the same component, so it must become empty together with the
  // Ref<Probe>.
  Ref<Component> as_base = probe;
  destroy(object);
  EXPECT_TRUE(object);  // still answers until the end of the frame
  rt.step();
  EXPECT_FALSE(object);
  EXPECT_FALSE(as_base);
  EXPECT_EQ(probe.get(), nullptr);
  // EXPECT_DEATH runs the statement in a child process and matches its error output, so this
  // process survives. Reading the pointer with get() gives null, whereas going through the arrow
  // ends the process.
  EXPECT_DEATH((void)probe->frames, "empty Ref");
}

TEST_F(WorldTest, ChildIndexOutOfRangeIsAnEmptyRef) {
  auto parent = create_object("parent");
  create_object("only", parent);
  EXPECT_EQ(parent->child_count(), 1);
  EXPECT_TRUE(parent->child(0));
  // One past the end and a negative index both give an empty Ref, so a caller can test the result
  // instead of checking the range first.
  EXPECT_FALSE(parent->child(1));
  EXPECT_FALSE(parent->child(-1));
}

TEST_F(WorldTest, FindsActiveObjectsByNameAndTag) {
  auto a = create_object("enemy");
  a->tag = "Enemy1";
  auto b = create_object("enemy");
  b->tag = "Enemy1";
  auto hidden = create_object("ghost");
  hidden->tag = "Enemy1";
  hidden->set_active(false);
  // Two objects carry this name, and the one made first is returned.
  EXPECT_EQ(find_object("enemy"), a);
  EXPECT_FALSE(find_object("ghost"));
  // Three objects have the tag; the inactive ghost is left out, giving 2.
  EXPECT_EQ(find_objects_with_tag("Enemy1").size(), 2u);
}

// A per-process value: the runtime below is a new process, so it starts fresh.
ProcessStatic<int> counter{7};
// With no initial value given, a new runtime sees an empty Ref, so a reference to an object of an
// earlier runtime does not carry over.
ProcessStatic<Ref<SceneObject>> remembered;

// The inner braces end the first runtime before the second is made, so the values 42 and "kept"
// must not outlive it.
TEST(ProcessStaticTest, EveryRuntimeStartsFromTheInitialValue) {
  {
    BareTestRuntime first;
    EXPECT_EQ(counter.get(), 7);
    counter = 42;
    remembered = create_object("kept");
    EXPECT_EQ(counter.get(), 42);
  }
  BareTestRuntime second;
  EXPECT_EQ(counter.get(), 7);
  EXPECT_FALSE(remembered.get());
}

// A new runtime becomes current, so 1 is stored for the first and 2 for the second. Switching with
// make_current changes which value the same variable yields.
TEST(ProcessStaticTest, TwoLiveRuntimesKeepTheirOwnValues) {
  BareTestRuntime one;
  counter = 1;
  BareTestRuntime two;
  counter = 2;
  one->make_current();
  EXPECT_EQ(counter.get(), 1);
  two->make_current();
  EXPECT_EQ(counter.get(), 2);
}

}  // namespace
}  // namespace fps

namespace fps {
namespace {

// Edge cases where callbacks change the tree while the world is tearing it down or
// building it.
class TreeChangesTest : public ::testing::Test {
 protected:
  BareTestRuntime rt;
};

TEST_F(TreeChangesTest, ReactivatingAnObjectFromItsOwnOnDestroyedDoesNotBringItBack) {
  // Ticker overrides on_frame so that it holds a place in the frame list. If the reactivation
  // below put it back, the list size at the end would not be 0.
  struct Ticker : Component {
    void on_frame() override {}
  };
  struct Toggle : Component {
    void on_destroyed() override {
      object().set_active(false);
      // On a live object this off and on pair would enable the components again; during teardown
      // it must not.
      object().set_active(true);
    }
  };
  auto o = create_object("o");
  o->add_component<Ticker>();
  o->add_component<Toggle>();
  rt.step(2);
  destroy(o);
  rt.step(3);
  EXPECT_FALSE(o);
  EXPECT_EQ(rt->world().frame_list_size(), 0u);
}

TEST_F(TreeChangesTest, AChildMovedOutOfADestroyedParentLivesOnAndCanBeDestroyedLater) {
  auto parent = create_object("parent");
  auto child = create_object("child", parent);
  destroy(parent);
  EXPECT_TRUE(child->destroy_pending());  // with its parent, for now
  // The child was pending through its parent and not in its own right, so moving it to the top
  // level before the frame ends clears that state.
  child->set_parent(nullptr);
  EXPECT_FALSE(child->destroy_pending());
  rt.step();
  EXPECT_FALSE(parent);
  ASSERT_TRUE(child);
  destroy(child);
  rt.step();
  EXPECT_FALSE(child);
}

TEST_F(TreeChangesTest, ADyingTreeCannotBeReshaped) {
  struct Mover : Component {
    Ref<SceneObject> elsewhere;
    // By the time on_destroyed runs the teardown is under way, so the move is refused and logged.
    // This differs from the test above, where the parent was merely pending and its child could
    // still leave.
    void on_destroyed() override { object().set_parent(elsewhere); }
  };
  auto keep = create_object("keep");
  auto doomed = create_object("doomed");
  doomed->add_component<Mover>()->elsewhere = keep;
  destroy(doomed);
  rt.step();
  EXPECT_FALSE(doomed);
  EXPECT_EQ(keep->child_count(), 0);
  EXPECT_TRUE(rt.log().contains("Object 'doomed' cannot move: doomed is being destroyed"));
}

TEST_F(TreeChangesTest, AChildMovedToTheTopInsideABuilderEntersTheWorld) {
  bool created = false;
  struct Created : Component {
    bool* flag = nullptr;
    void on_created() override { *flag = true; }
  };
  Template t{"t", [&](SceneObject& root) {
               auto c = create_object("c", root.ref());
               // The flag pointer is set before the move, so on_created has somewhere to write
               // whenever it runs from here on.
               c->add_component<Created>()->flag = &created;
               c->set_parent(nullptr);
             }};
  instantiate(t);
  // After the move, c is no longer below the root, so waking just the root's subtree would miss
  // it.
  EXPECT_TRUE(created);
  EXPECT_TRUE(find_object("c"));
}

TEST_F(TreeChangesTest, WorkPostedFromElsewhereMakesObjectsThatStartInTheNextFrame) {
  rt.step();
  long created = 0;
  long started = 0;
  struct Recorder : Component {
    long* created = nullptr;
    long* started = nullptr;
    void on_started() override { *started = frame_count(); }
  };
  rt->post([&] {
    auto r = create_object("r")->add_component<Recorder>();
    // on_created has already run inside add_component, so the lambda itself records the creation
    // frame. The pointers are still in time for on_started, which comes a frame later.
    r->created = &created;
    r->started = &started;
    created = frame_count();
  });
  rt.step(2);
  // The fixture's first step was frame 1, so the posted work runs in frame 2. The queue is emptied
  // ahead of the start phase, yet the new object still waits until frame 3.
  EXPECT_EQ(created, 2);
  EXPECT_EQ(started, 3);
}

TEST_F(TreeChangesTest, RuntimesMayGoInAnyOrder) {
  auto a = std::make_unique<BareTestRuntime>();
  auto b = std::make_unique<BareTestRuntime>();
  // This ends a runtime that is not the current one, and b must stay current.
  a.reset();
  create_object("still fine");  // b is current
  b.reset();
  // When b goes, the current runtime falls back to the fixture's, which is still alive, and not to
  // a, which ended earlier.
  EXPECT_EQ(Runtime::current(), &rt.runtime());
}

}  // namespace
}  // namespace fps

namespace fps {
namespace {

ProcessStatic<long> per_process_count{0};

TEST(ProcessStaticTest, RuntimesSteppedOnTwoThreadsKeepTheirOwnValues) {
  // Each thread runs its own runtime and counts in the same process-wide field.
  struct Tally : Component {
    long frames = 0;
    void on_frame() override {
      for (int i = 0; i < 50; ++i) ++per_process_count.get();
      // The component keeps its own count beside the shared name, 50 a frame over 2000 frames, or
      // 100000. If the threads shared one value, their increments would mix and the two counts
      // would differ.
      frames += 50;
    }
  };
  auto run = [](long* seen, long* expected) {
    // Built inside the thread, the runtime is current there, so create_object and
    // per_process_count resolve to this thread's own runtime.
    BareTestRuntime rt;
    auto tally = create_object("tally")->add_component<Tally>();
    rt.step(2000);
    *seen = per_process_count.get();
    *expected = tally->frames;
  };
  long seen[2] = {};
  long expected[2] = {};
  std::thread a(run, &seen[0], &expected[0]);
  std::thread b(run, &seen[1], &expected[1]);
  // Both joins come before the arrays are read, and each thread writes to its own elements, so the
  // results need no lock.
  a.join();
  b.join();
  EXPECT_EQ(seen[0], expected[0]);
  EXPECT_EQ(seen[1], expected[1]);
}

TEST_F(WorldTest, DestroyingChildrenOneByOneKeepsTheOthersInOrder) {
  auto parent = create_object("parent");
  std::vector<Ref<SceneObject>> children;
  for (int i = 0; i < 10; ++i) children.push_back(create_object(std::to_string(i), parent));
  // This marks 0, 3, 6 and 9, and the next line adds 4, so ends, middle and two neighbours go in
  // one sweep, leaving 1, 2, 5, 7 and 8.
  for (int i = 0; i < 10; i += 3) destroy(children[static_cast<std::size_t>(i)]);
  destroy(children[4]);
  EXPECT_EQ(parent->child_count(), 10);  // deferred
  rt.step();
  std::vector<std::string> left;
  for (int i = 0; i < parent->child_count(); ++i) left.push_back(parent->child(i)->name);
  EXPECT_EQ(left, (std::vector<std::string>{"1", "2", "5", "7", "8"}));
  EXPECT_FALSE(children[4]);
  EXPECT_TRUE(children[5]);
}

// Children moved away one by one (from the front, the back and the middle, while others
// are destroyed) leave the rest in order, wherever their places are swept out.
TEST_F(WorldTest, MovingChildrenAwayOneByOneKeepsTheOthersInOrder) {
  auto from = create_object("from");
  auto to = create_object("to");
  std::vector<std::string> model;  // what `from` should hold
  for (int i = 0; i < 12; ++i) {
    create_object(std::to_string(i), from);
    model.push_back(std::to_string(i));
  }
  auto names = [](const Ref<SceneObject>& parent) {
    std::vector<std::string> out;
    for (int i = 0; i < parent->child_count(); ++i) out.push_back(parent->child(i)->name);
    return out;
  };
  // Moves the child at this index and drops the same index from the model, so both must agree on
  // positions up to it when this is called.
  auto move = [&](int index) {
    from->child(index)->set_parent(to);
    model.erase(model.begin() + index);
  };
  move(0);
  move(0);
  EXPECT_EQ(names(from), model);
  // Lookup by name must also follow the shift: "2" is now at the front, and the departed "0" is no
  // longer found.
  EXPECT_EQ(from->find_child("2")->name, "2");
  EXPECT_FALSE(from->find_child("0"));
  move(from->child_count() - 1);
  // At this point the list runs from 2 to 10, so index 3 is "5".
  move(3);
  destroy(from->child(1));
  model.erase(model.begin() + 1);
  // The destroyed "3" still sits at index 1, while the model has already dropped it. Index 0 is
  // "2" in both, so this move keeps them in step.
  move(0);
  EXPECT_EQ(from->child_count(), static_cast<int>(model.size()) + 1);  // the destroyed one until the frame ends
  rt.step();
  EXPECT_EQ(names(from), model);
  while (from->child_count() > 1) move(0);
  EXPECT_EQ(names(from), model);
  create_object("new", from);
  model.push_back("new");
  EXPECT_EQ(names(from), model);
  // New arrivals are appended, so this is the order of the moves: two from the front, the last,
  // the middle, then the rest from the front.
  EXPECT_EQ(names(to), (std::vector<std::string>{"0", "1", "11", "5", "2", "4", "6", "7", "8", "9"}));
  // The moved ones live on under their new parent, and the tree is walked as it stands.
  EXPECT_EQ(find_object("4")->parent()->name, "to");
  destroy(to);
  rt.step();
  EXPECT_FALSE(find_object("4"));
  EXPECT_EQ(names(from), model);
}

TEST_F(WorldTest, AnOnFrameThatCallsTheBaseClassStaysInTheWalk) {
  struct Polite : Component {
    int frames = 0;
    void on_frame() override {
      ++frames;
      // A component that does not override on_frame leaves the walk. Calling the base version from
      // an override must not be taken for that.
      Component::on_frame();
    }
    void on_gui() override { Component::on_gui(); }
  };
  // Inherits declares no callbacks itself, so it must be kept in the walk through the override it
  // gets from Polite.
  struct Inherits : Polite {};
  auto polite = create_object("p")->add_component<Polite>();
  auto inherits = create_object("i")->add_component<Inherits>();
  rt.step(3);
  EXPECT_EQ(polite->frames, 3);
  EXPECT_EQ(inherits->frames, 3);
}

TEST_F(WorldTest, OneFrameRunsItsPhasesInOrder) {
  std::vector<std::string> order;
  struct Phases : Component {
    std::vector<std::string>* order = nullptr;
    void on_started() override {
      order->push_back("started");
      // Even with a delay of 0 the call does not run here; it comes later in the same frame, after
      // motion.
      invoke([this] { order->push_back("timed call"); }, 0);
      start_routine(resume());
    }
    Routine resume() {
      // The routine is started in the first frame and suspends here, so its entry appears in the
      // second, between motion and gui.
      co_await next_frame();
      order->push_back("routine");
    }
    void on_frame() override { order->push_back("frame"); }
    void on_gui() override { order->push_back("gui"); }
  };
  rt.step();
  rt->post([&] { order.push_back("queue"); });
  rt->add_physics_step([&](bool) { order.push_back("physics"); });
  rt->add_motion_step([&] { order.push_back("motion"); });
  create_object("p")->add_component<Phases>()->order = &order;
  rt.step(2);
  // The queue, start and timed call entries belong to the first of the two frames. The second
  // shows the phases that repeat, plus the resumed routine.
  EXPECT_EQ(order, (std::vector<std::string>{"queue", "started", "physics", "frame", "motion", "timed call",
                                             "gui",  // the routine waits for the next frame
                                             "physics", "frame", "motion", "routine", "gui"}));
}

// What a physics backend hands the world: trigger contacts and taps.
class PhysicsDeliveryTest : public WorldTest {
 protected:
  struct Sensor : Component {
    std::vector<std::string>* seen = nullptr;
    bool destroy_on_contact = false;
    void on_trigger_enter(SceneObject& other) override {
      seen->push_back(object().name + "<" + other.name);
      // The destroy call only marks the object, so it is still there while the delivery goes on.
      // The delivery has to notice the mark before it reaches the object's next component.
      if (destroy_on_contact) destroy(object().ref());
    }
    void on_tap() override { seen->push_back(object().name + ":tap"); }
  };
  Ref<Sensor> sensor(const std::string& name) {
    auto s = create_object(name)->add_component<Sensor>();
    s->seen = &seen;
    return s;
  }
  std::vector<std::string> seen;
};

TEST_F(PhysicsDeliveryTest, ContactsAndTapsReachEveryLiveComponentOfTheObject) {
  auto door = sensor("door");
  auto second = door->object().add_component<Sensor>();
  second->seen = &seen;
  auto player = create_object("player");
  // The hook stays registered, so the same contact and tap are delivered again in each of the
  // three steps below, and only the state of the door changes.
  rt->add_physics_step([&](bool) {
    rt->world().deliver_trigger_enter(door->object().ref(), player);
    rt->world().deliver_tap(door->object().ref());
  });
  rt.step();
  // The contact reaches both components before the tap is delivered, in component order.
  EXPECT_EQ(seen, (std::vector<std::string>{"door<player", "door<player", "door:tap", "door:tap"}));
  seen.clear();
  second->set_enabled(false);
  rt.step();
  EXPECT_EQ(seen, (std::vector<std::string>{"door<player", "door:tap"}));
  seen.clear();
  door->object().set_active(false);
  rt.step();
  EXPECT_TRUE(seen.empty());
}

TEST_F(PhysicsDeliveryTest, AnObjectMarkedForDestructionGetsNoMoreContactsOrTaps) {
  auto mine = sensor("mine");
  mine->destroy_on_contact = true;
  auto second = mine->object().add_component<Sensor>();
  second->seen = &seen;
  auto wall = sensor("wall");
  auto player = create_object("player");
  rt.step();
  World& world = rt->world();
  // One entry is expected although the object has two sensors: the second is skipped because the
  // first marked the object during this same delivery.
  world.deliver_trigger_enter(mine->object().ref(), player);  // the first component destroys it
  world.deliver_trigger_enter(mine->object().ref(), player);
  world.deliver_tap(mine->object().ref());
  world.deliver_trigger_enter(wall->object().ref(), mine->object().ref());  // nor touches others
  // An empty Ref as the receiver is ignored and does not end the process, as dereferencing one
  // would.
  world.deliver_trigger_enter({}, player);
  EXPECT_EQ(seen, (std::vector<std::string>{"mine<player"}));
}

}  // namespace
}  // namespace fps
