// The window's sound mixer on the runtime's record of plays: voices that sound together,
// loops, one-shots that outlive their source, volumes followed, the pause that holds every
// voice in place, and clips without samples skipped.

#include "render/sound_mixer.h"

#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio.h"
#include "platform/engine.h"
#include "runtime/audio_system.h"
#include "runtime/runtime.h"
#include "runtime/testing.h"

namespace fps::render {
namespace {

class SoundMixerTest : public ::testing::Test {
 protected:
  SoundMixerTest() {
    // Clips whose samples tell where a voice stands: "ramp" counts 0.001, 0.002, ...
    std::vector<float> ramp(100);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = 0.001f * static_cast<float>(i + 1);
    clips_["ramp"] = std::make_shared<const std::vector<float>>(ramp);
    clips_["flat"] = std::make_shared<const std::vector<float>>(std::vector<float>(50, 0.5f));
    clips_["loud"] = std::make_shared<const std::vector<float>>(std::vector<float>(50, 1.0f));
  }

  Ref<AudioSource> source(const std::string& clip, bool loop = false) {
    auto s = create_object("Source")->add_component<AudioSource>();
    s->clip = AudioClip{clip, 10};
    s->loop = loop;
    return s;
  }
  void update() {
    mixer_.update(rt->audio(), [this](const std::string& name) {
      auto known = clips_.find(name);
      return known != clips_.end() ? known->second : ClipSamples{};
    });
  }
  std::vector<float> mix(int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames), -9.0f);  // mix() writes every sample
    mixer_.mix(out.data(), frames);
    return out;
  }

  BareTestRuntime rt;
  SoundMixer mixer_;
  std::map<std::string, ClipSamples> clips_;
};

TEST_F(SoundMixerTest, VoicesSoundTogetherAtTheirVolumesAndEndWithTheirClip) {
  auto music = source("flat");
  music->volume = 0.5f;
  music->play();
  auto gun = source("ramp");
  gun->play_one_shot(AudioClip{"ramp", 1});
  gun->play_one_shot(AudioClip{"ramp", 1}, 0.5f);
  update();
  EXPECT_EQ(mixer_.voices(), 3u);
  std::vector<float> out = mix(120);
  for (int i : {0, 10, 49}) {
    const float ramp = 0.001f * static_cast<float>(i + 1);
    EXPECT_NEAR(out[i], kMasterGain * (0.5f * 0.5f + ramp + 0.5f * ramp), 1e-6) << i;
  }
  for (int i : {50, 99}) EXPECT_NEAR(out[i], kMasterGain * 1.5f * 0.001f * static_cast<float>(i + 1), 1e-6) << i;
  EXPECT_EQ(out[100], 0.0f);  // every clip is over
  EXPECT_EQ(out[119], 0.0f);
  update();
  EXPECT_EQ(mixer_.voices(), 0u);
}

TEST_F(SoundMixerTest, ALoopWrapsRoundAndTheSumIsClamped) {
  auto music = source("ramp", true);
  music->play();
  auto blast = source("loud");
  blast->play();
  auto second = source("loud");
  second->play();
  update();
  std::vector<float> out = mix(250);
  EXPECT_EQ(out[0], 1.0f);                            // 0.6 * (1 + 1) and more, clamped
  EXPECT_NEAR(out[100], kMasterGain * 0.001f, 1e-6);  // the loop starts again
  EXPECT_NEAR(out[249], kMasterGain * 0.05f, 1e-6);
}

TEST_F(SoundMixerTest, ThePauseWritesSilenceAndHoldsEveryVoiceWhereItStands) {
  auto music = source("ramp", true);
  music->play();
  update();
  mix(30);
  set_audio_paused(true);
  update();
  EXPECT_TRUE(mixer_.paused());
  std::vector<float> paused = mix(40);
  for (float s : paused) EXPECT_EQ(s, 0.0f);
  // A play while paused waits with the rest.
  auto click = source("flat");
  click->play();
  update();
  for (float s : mix(10)) EXPECT_EQ(s, 0.0f);
  set_audio_paused(false);
  update();
  std::vector<float> resumed = mix(2);
  EXPECT_NEAR(resumed[0], kMasterGain * (0.031f + 0.5f), 1e-6);  // the 31st sample: on from where it stood
  EXPECT_NEAR(resumed[1], kMasterGain * (0.032f + 0.5f), 1e-6);
}

TEST_F(SoundMixerTest, VoicesFollowTheirSources) {
  // The music's volume changes while it plays (GamePlayMain's 0.5).
  auto music = source("flat", true);
  music->play();
  update();
  EXPECT_NEAR(mix(1)[0], kMasterGain * 0.5f, 1e-6);
  music->volume = 0.5f;
  update();
  EXPECT_NEAR(mix(1)[0], kMasterGain * 0.25f, 1e-6);

  // A source that plays again starts over; one that stops falls silent.
  auto shot = source("ramp");
  shot->play();
  update();
  mix(20);
  shot->play();
  update();
  EXPECT_EQ(mixer_.voices(), 2u);
  EXPECT_NEAR(mix(1)[0], kMasterGain * (0.25f + 0.001f), 1e-6);
  shot->stop();
  music->object().set_active(false);  // hiding stops a source
  update();
  EXPECT_EQ(mixer_.voices(), 0u);

  // A one-shot runs out by itself even when its source is gone (a hit on a dying enemy).
  auto dying = source("ramp");
  dying->play_one_shot(AudioClip{"ramp", 1});
  update();
  destroy(dying->object().ref());
  rt.step();
  update();
  EXPECT_EQ(mixer_.voices(), 1u);
  EXPECT_NEAR(mix(1)[0], kMasterGain * 0.001f, 1e-6);
}

TEST_F(SoundMixerTest, AClipWithoutSamplesIsSkipped) {
  auto missing = source("nowhere");
  missing->play();
  auto flat = source("flat");
  flat->play();
  update();
  EXPECT_EQ(mixer_.voices(), 1u);
  EXPECT_NEAR(mix(1)[0], kMasterGain * 0.5f, 1e-6);
}

}  // namespace
}  // namespace fps::render
