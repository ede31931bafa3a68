// The app-wide sound handler (first one wins, kept across loads, one source per sound), the
// pause toggle and the scene markers that make time run.

#include "game/sound_handler.h"

#include <gtest/gtest.h>

#include "game/pause_resume.h"
#include "game/time_scale_markers.h"
#include "platform/audio.h"
#include "platform/scenes.h"
#include "platform/time.h"
#include "sim/testing.h"

namespace fps {
namespace {

// A handler with its five sources, each playing a clip named after its field.
Ref<SoundHandler> make_handler() {
  Ref<SceneObject> holder = create_object("sound handler");
  Ref<SoundHandler> handler = holder->add_component<SoundHandler>();
  for (auto [field, clip] : {std::pair{&SoundHandler::btn, "btn"},
                             {&SoundHandler::mainS, "mainS"},
                             {&SoundHandler::SpinS, "SpinS"},
                             {&SoundHandler::FailS, "FailS"},
                             {&SoundHandler::WinSound, "WinSound"}}) {
    // The sources are children of the handler's object, so they stay with it when it is kept
    // across loads.
    Ref<AudioSource> source = create_object(clip, holder)->add_component<AudioSource>();
    // The clip lasts 2 s, which the restart test below depends on.
    source->clip = AudioClip{clip, 2};
    (*handler).*field = source;
  }
  // The handler is returned before its start, so callers must run a frame before SoundInstance
  // refers to it.
  return handler;
}

// Looks at root objects only, so a handler placed under a parent would not be counted.
int handlers_alive(Runtime& runtime) {
  int n = 0;
  for (auto& root : runtime.world().roots()) n += root->get_component<SoundHandler>() ? 1 : 0;
  return n;
}

// Each load of "menu" builds another handler, three in all. The later ones have to go, while the
// Ref to the first stays valid.
TEST(SoundHandler, ThreeMenuLoadsLeaveTheFirstHandler) {
  TestRuntime rt;
  rt->add_scene("menu", [] { make_handler(); });
  load_scene(0);
  rt.step(2);
  Ref<SoundHandler> first = SoundHandler::SoundInstance.get();
  ASSERT_TRUE(first);
  for (int k = 0; k < 2; ++k) {
    load_scene(0);
    // One frame more than the first load needs, so the newcomer can start and then be gone before
    // the count.
    rt.step(3);
  }
  EXPECT_EQ(handlers_alive(rt.runtime()), 1);
  EXPECT_TRUE(first);
  EXPECT_EQ(SoundHandler::SoundInstance.get(), first);
}

TEST(SoundHandler, NotRegisteredUntilStarted) {
  TestRuntime rt;
  Ref<SoundHandler> handler = make_handler();
  EXPECT_FALSE(SoundHandler::SoundInstance.get());
  // One frame is enough here because the object is made directly, with no scene load to wait for.
  rt.step();
  EXPECT_EQ(SoundHandler::SoundInstance.get(), handler);
}

TEST(SoundHandler, EachOperationActsOnItsSource) {
  struct Case {
    void (SoundHandler::*operation)();
    std::string played;  // empty: a volume change
    float music_volume;
  };
  const Case cases[] = {
      {&SoundHandler::ButtonSound, "btn", 1}, {&SoundHandler::MainSound, "mainS", 1},
      {&SoundHandler::SpinSound, "SpinS", 1}, {&SoundHandler::WinSoundplay, "WinSound", 1},
      {&SoundHandler::FailPlay, "FailS", 1},  {&SoundHandler::GamePlayMain, "", 0.5f},
      {&SoundHandler::MianMenuMain, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.played);
    TestRuntime rt;
    Ref<SoundHandler> handler = make_handler();
    rt.step();
    // Starts from a volume other than the expected one when the operation should change it: 0.5
    // before MianMenuMain, 1 before GamePlayMain. The play operations start at 1 and must leave it
    // there.
    handler->mainS->volume = c.played.empty() && c.music_volume == 1 ? 0.5f : 1.0f;
    ((*handler).*c.operation)();
    EXPECT_EQ(handler->mainS->volume, c.music_volume);
    // Checks all five sources, so an operation that also starts a second sound fails.
    for (const auto& source : {handler->btn, handler->mainS, handler->SpinS, handler->FailS, handler->WinSound}) {
      EXPECT_EQ(source->is_playing(), source->clip.name == c.played) << source->clip.name;
    }
  }
}

// The second play at 1.5 s makes the clip end at 3.5 s, so it still sounds at 3 s; without a
// restart it would have ended at 2 s.
TEST(SoundHandler, PlayRestartsTheClipAndMusicVolumeOutlivesScenes) {
  TestRuntime rt;
  rt->add_scene("menu", [] { create_object("menu"); });
  rt->add_scene("gameplay", [] { create_object("level"); });
  Ref<SoundHandler> handler = make_handler();
  rt.step();
  handler->WinSoundplay();
  rt.advance(1.5);
  handler->WinSoundplay();  // from the start again: plays 2 s more
  rt.advance(1.5);
  EXPECT_TRUE(handler->WinSound->is_playing());
  handler->GamePlayMain();
  load_scene(1);
  rt.step();
  load_scene(0);
  rt.step();
  ASSERT_TRUE(handler);
  EXPECT_EQ(handler->mainS->volume, 0.5f);
  handler->MianMenuMain();
  EXPECT_EQ(handler->mainS->volume, 1.0f);
}

// Only exactly 1 and exactly 0 are swapped. Scales such as 0.5 or 2 are left alone, so the toggle
// cannot freeze or reset slow or fast motion.
TEST(PauseResume, TogglesOnlyBetweenRunningAndFrozen) {
  TestRuntime rt;
  Ref<PauseResume> toggle = create_object("pause")->add_component<PauseResume>();
  const std::pair<float, float> cases[] = {{1, 0}, {0, 1}, {0.5f, 0.5f}, {2, 2}};
  for (auto [before, after] : cases) {
    set_time_scale(before);
    toggle->pauseResume();
    EXPECT_EQ(time_scale(), after) << before;
  }
}

TEST(TimeScaleMarkers, BothSetTheTimeScaleToOneWhenStarted) {
  TestRuntime rt;
  rt->add_scene("a", [] { create_object("marker")->add_component<sss>(); });
  rt->add_scene("b", [] { create_object("marker")->add_component<tst>(); });
  for (const char* scene : {"a", "b"}) {
    // Frozen time does not stop frames: the scene still loads and its objects still start at scale
    // 0, which lets a marker set time running again.
    set_time_scale(0);
    load_scene(scene);
    rt.step();
    EXPECT_EQ(time_scale(), 0.0f) << scene;  // built, not started yet
    rt.step();
    EXPECT_EQ(time_scale(), 1.0f) << scene;
  }
}

}  // namespace
}  // namespace fps
