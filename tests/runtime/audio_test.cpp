// Audio sources on the audio clock, the global audio pause, and the record of plays.

#include <gtest/gtest.h>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/time.h"
#include "runtime/audio_system.h"
#include "runtime/testing.h"

namespace fps {
namespace {

class AudioTest : public ::testing::Test {
 protected:
  BareTestRuntime rt;

  // The caller states the clip's length in seconds, and the checks on when playing ends are worked
  // out from that number.
  Ref<AudioSource> source(const std::string& name, const std::string& clip, float length) {
    auto s = create_object(name)->add_component<AudioSource>();
    s->clip = AudioClip{clip, length};
    return s;
  }
  // Frames of 1/10 s: the clock lands on round values.
  void seconds(double s) { rt.advance(s, 10); }
};

TEST_F(AudioTest, PlayLogsRecordsAndLastsTheClipsLength) {
  auto music = source("Music", "theme", 1);
  music->volume = 0.5f;
  EXPECT_FALSE(music->is_playing());
  music->play();
  EXPECT_TRUE(rt.log().contains("audio: play theme"));
  EXPECT_TRUE(music->is_playing());
  seconds(0.9);
  EXPECT_TRUE(music->is_playing());
  seconds(0.2);
  EXPECT_FALSE(music->is_playing());

  music->play();
  seconds(0.5);
  // The third play comes 0.5 s into a 1 s clip. Still playing 0.9 s later means 1.4 s after the
  // second play, which only a restart explains.
  music->play();  // restarts from the start: a whole length again
  seconds(0.9);
  EXPECT_TRUE(music->is_playing());
  music->stop();
  EXPECT_FALSE(music->is_playing());

  const auto& plays = rt->audio().plays();
  ASSERT_EQ(plays.size(), 3u);
  EXPECT_EQ(plays[0].clip, "theme");
  EXPECT_EQ(plays[0].source, "Music");
  EXPECT_EQ(plays[0].volume, 0.5f);
  EXPECT_FALSE(plays[0].one_shot);
  EXPECT_EQ(plays[0].source_ref, music);
  // The second and third plays are compared with each other, so the time spent on the first play
  // doesn't matter.
  EXPECT_NEAR(plays[2].audio_time - plays[1].audio_time, 0.5, 1e-9);
}

TEST_F(AudioTest, LoopingClipPlaysUntilStopped) {
  auto music = source("Music", "theme", 1);
  music->loop = true;
  music->play();
  seconds(5);
  EXPECT_TRUE(music->is_playing());
  EXPECT_EQ(rt.log().count("audio: play theme"), 1);  // a loop is one play
  music->stop();
  EXPECT_FALSE(music->is_playing());
}

TEST_F(AudioTest, OneShotsOverlapEachOtherAndTheClip) {
  auto gun = source("Gun", "reload", 2);
  gun->volume = 0.8f;
  gun->play();
  AudioClip shot{"shot", 0.5f};
  gun->play_one_shot(shot);
  seconds(0.2);
  gun->play_one_shot(shot, 0.5f);
  gun->play_one_shot(shot);
  EXPECT_EQ(gun->one_shots_playing(), 3);
  EXPECT_TRUE(gun->is_playing());  // the clip goes on beside them
  // Now 0.6 s in: the first shot ended at 0.5 s, the two begun at 0.2 s last until 0.7 s. The next
  // step reaches 0.8 s, past all of them.
  seconds(0.4);
  EXPECT_EQ(gun->one_shots_playing(), 2);  // the first is over
  seconds(0.2);
  EXPECT_EQ(gun->one_shots_playing(), 0);
  EXPECT_EQ(rt.log().count("audio: play shot"), 3);

  const auto& plays = rt->audio().plays();
  ASSERT_EQ(plays.size(), 4u);
  // Record 0 is the clip and 1 the first shot, so record 2 is the shot played at scale 0.5: 0.8 *
  // 0.5 = 0.4.
  EXPECT_TRUE(plays[2].one_shot);
  EXPECT_FLOAT_EQ(plays[2].volume, 0.4f);  // the source's volume times the scale

  gun->play_one_shot(shot);
  gun->stop();  // stops the one-shots too
  EXPECT_EQ(gun->one_shots_playing(), 0);
}

TEST_F(AudioTest, PauseStopsTheAudioClockAndLogsOnlyChanges) {
  auto music = source("Music", "theme", 1);
  music->play();
  seconds(0.5);
  set_audio_paused(true);
  set_audio_paused(true);
  EXPECT_TRUE(audio_paused());
  double clock_at_pause = rt->audio().clock();
  seconds(10);
  EXPECT_EQ(rt->audio().clock(), clock_at_pause);
  EXPECT_TRUE(music->is_playing());  // paused where it stood, not over
  set_audio_paused(false);
  set_audio_paused(false);
  // The clip had 0.5 s behind it at the pause; 0.4 s more makes 0.9 of its 1 s, and the next 0.2 s
  // passes the end.
  seconds(0.4);
  EXPECT_TRUE(music->is_playing());
  seconds(0.2);
  EXPECT_FALSE(music->is_playing());
  EXPECT_EQ(rt.log().count("audio: pause on"), 1);
  EXPECT_EQ(rt.log().count("audio: pause off"), 1);
  // The ten paused seconds count in real time but not on the audio clock; comparing with 9 leaves
  // a margin.
  EXPECT_LT(rt->audio().clock(), real_time() - 9);
}

TEST_F(AudioTest, PauseWorksWhileTheGameIsFrozenAndAPlayDuringItWaitsForTheEnd) {
  set_time_scale(0);
  set_audio_paused(true);
  auto click = source("Button", "click", 0.3f);
  click->play();
  EXPECT_TRUE(rt.log().contains("audio: play click"));
  seconds(1);
  EXPECT_TRUE(click->is_playing());
  set_audio_paused(false);
  seconds(0.2);
  EXPECT_TRUE(click->is_playing());  // the audio clock runs on real time, frozen game or not
  seconds(0.2);
  EXPECT_FALSE(click->is_playing());
}

TEST_F(AudioTest, HiddenOrDisabledSourcesDoNotPlayAndHidingStopsOne) {
  auto music = source("Music", "theme", 10);
  music->play();
  music->object().set_active(false);
  EXPECT_FALSE(music->is_playing());
  // Drops the line of the first play, so the checks below see only what the calls on the hidden
  // source log.
  rt.log().clear();
  music->play();
  music->play_one_shot({"shot", 1});
  EXPECT_FALSE(music->is_playing());
  EXPECT_EQ(music->one_shots_playing(), 0);
  EXPECT_FALSE(rt.log().contains("audio: play theme"));
  EXPECT_FALSE(rt.log().contains("audio: play shot"));
  music->object().set_active(true);
  music->set_enabled(false);
  music->play();
  EXPECT_FALSE(music->is_playing());

  auto silent = source("Silent", "", 1);  // no clip: nothing to play or log
  rt.log().clear();
  silent->play();
  EXPECT_FALSE(silent->is_playing());
  EXPECT_TRUE(rt.log().lines().empty());
  // The one record is the first play, made while the source was active; clearing the log doesn't
  // touch the record.
  EXPECT_EQ(rt->audio().plays().size(), 1u);
}

TEST_F(AudioTest, PlayOnStartSoundsOnceWhenTheSourceFirstGoesLive) {
  // An effect made live plays in the next frame, as it starts.
  auto effect = source("Effect", "hit", 0.1f);
  effect->play_on_start = true;
  EXPECT_FALSE(rt.log().contains("audio: play hit"));
  rt.step();
  EXPECT_EQ(rt.log().count("audio: play hit"), 1);
  // A body made and hidden at once (a dead body waiting for its enemy) sounds only once
  // shown, and only that first time.
  auto body = source("Body", "death", 0.5f);
  body->play_on_start = true;
  body->object().set_active(false);
  seconds(1);
  EXPECT_FALSE(rt.log().contains("audio: play death"));
  body->object().set_active(true);
  EXPECT_FALSE(rt.log().contains("audio: play death"));  // the start comes with the next frame
  rt.step();
  EXPECT_EQ(rt.log().count("audio: play death"), 1);
  EXPECT_TRUE(body->is_playing());
  body->object().set_active(false);
  body->object().set_active(true);
  seconds(1);
  EXPECT_EQ(rt.log().count("audio: play death"), 1);
  // Without the switch a source waits for a play.
  auto quiet = source("Quiet", "theme", 1);
  seconds(1);
  EXPECT_FALSE(quiet->is_playing());
  EXPECT_FALSE(rt.log().contains("audio: play theme"));
}

TEST(AudioProcess, EachRuntimeStartsUnpaused) {
  {
    BareTestRuntime first;
    set_audio_paused(true);
  }
  BareTestRuntime second;
  EXPECT_FALSE(audio_paused());
}

}  // namespace
}  // namespace fps
