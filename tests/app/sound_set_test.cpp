// The game's sound set: every sound the player hears has a clip, every clip has the file
// the build synthesised from assets/sounds/sounds.txt, which decodes, lasts as long as the
// clip says and is not silent; the list and the table name the same sounds.

#include "app/scenes/sound_set.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "render/sound_file.h"
#include "render/sound_mixer.h"

namespace fps::app {
namespace {

const std::string kSoundsFolder = std::string(FPS_BIN_DIR) + "/../StreamingAssets/sounds";

// The list the build reads: name -> seconds.
std::map<std::string, double> listed_sounds() {
  std::ifstream in(std::string(FPS_SOURCE_DIR) + "/assets/sounds/sounds.txt");
  std::map<std::string, double> listed;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line.substr(0, line.find('#')));
    std::string name;
    double seconds = 0;
    if (fields >> name >> seconds) listed[name] = seconds;
  }
  return listed;
}

TEST(SoundSet, EverythingThePlayerHearsHasItsClip) {
  const char* heard[] = {"shot", "hit", "death", "hurt", "win", "fail", "click", "music"};
  for (const char* what : heard) {
    SCOPED_TRACE(what);
    EXPECT_FALSE(game_sound(what).name.empty());
    EXPECT_GT(game_sound(what).length, 0.0f);
  }
  // No two sounds share a clip: each is told apart by ear and in the log.
  std::vector<std::string> names;
  for (const GameSound& sound : game_sounds()) names.push_back(sound.clip.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

TEST(SoundSet, TheListAndTheTableNameTheSameSoundsAtTheSameLengths) {
  const std::map<std::string, double> listed = listed_sounds();
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(listed.size(), game_sounds().size());
  for (const GameSound& sound : game_sounds()) {
    SCOPED_TRACE(sound.clip.name);
    auto entry = listed.find(sound.clip.name);
    ASSERT_NE(entry, listed.end());
    EXPECT_NEAR(entry->second, sound.clip.length, 1e-6);
  }
}

TEST(SoundSet, EveryClipHasAFileThatDecodesLastsTheClipAndIsHeard) {
  for (const GameSound& sound : game_sounds()) {
    SCOPED_TRACE(sound.clip.name);
    Result<std::vector<float>> samples = render::load_sound_file(kSoundsFolder + "/" + sound.clip.name + ".wav");
    ASSERT_TRUE(samples.ok()) << samples.error();
    const std::vector<float>& s = samples.value();
    EXPECT_NEAR(static_cast<double>(s.size()) / render::kSampleRate, sound.clip.length, 1.0 / render::kSampleRate);
    float peak = 0;
    double energy = 0;
    for (float x : s) {
      ASSERT_TRUE(std::isfinite(x));
      peak = std::max(peak, std::abs(x));
      energy += static_cast<double>(x) * x;
    }
    EXPECT_GT(peak, 0.3f);
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(std::sqrt(energy / static_cast<double>(s.size())), 0.02);  // more than a blip in silence
  }
  // The music loops: it starts and ends at rest, with no click at the seam.
  Result<std::vector<float>> music = render::load_sound_file(kSoundsFolder + "/" + game_sound("music").name + ".wav");
  ASSERT_TRUE(music.ok());
  EXPECT_LT(std::abs(music.value().front() - music.value().back()), 0.01f);
}

TEST(SoundSet, AFileThatIsNotASoundIsAnErrorNotACrash) {
  const std::string path = ::testing::TempDir() + "/not_a_sound.wav";
  std::ofstream(path) << "RIFF but nothing after it";
  EXPECT_FALSE(render::load_sound_file(path).ok());
  EXPECT_FALSE(render::load_sound_file(::testing::TempDir() + "/no_such_sound.wav").ok());
}

}  // namespace
}  // namespace fps::app
