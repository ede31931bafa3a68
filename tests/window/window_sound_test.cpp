// The window's sound through SDL audio, on a virtual display: SDL's disk driver writes what
// the game plays to a file (32-bit float, mono, 44100 Hz, as the player asks for), so the
// tests read whether a shot was heard, and that the sound toggle's pause is silence. Without
// an audio device the window runs silent with one log line; and the window logs the same
// audio lines as a headless run of the same script.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/window/virtual_display.h"

namespace fps::window_test {
namespace {

constexpr int kRate = 44100;
constexpr int kWindow = kRate / 20;  // 50 ms: the grain of "silent" and "heard"

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<float> read_samples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> samples(bytes.size() / sizeof(float));
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

// For every 50 ms of the file: whether anything was heard in it.
std::vector<bool> heard_windows(const std::vector<float>& samples) {
  std::vector<bool> heard;
  for (std::size_t from = 0; from + kWindow <= samples.size(); from += kWindow) {
    float peak = 0;
    for (std::size_t i = from; i < from + kWindow; ++i) peak = std::max(peak, std::abs(samples[i]));
    heard.push_back(peak > 1e-4f);
  }
  return heard;
}

std::vector<std::string> audio_lines(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t text = line.find("] ");
    if (text != std::string::npos && line.compare(text + 2, 7, "audio: ") == 0) lines.push_back(line.substr(text + 2));
  }
  return lines;
}

class WindowSound : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { display_ = std::make_unique<VirtualDisplay>(); }
  static void TearDownTestSuite() { display_.reset(); }
  void SetUp() override {
    if (!display_->ok()) GTEST_SKIP() << display_->why();
  }

  // Runs `script` in a window with SDL's disk audio driver; returns the session log and
  // leaves the samples in `samples`.
  std::string play(const std::string& name, const std::string& script, const std::vector<std::string>& args,
                   std::vector<float>& samples) {
    const std::string folder = screenshot_folder();
    const std::string script_file = folder + "/" + name + ".txt";
    const std::string log_file = folder + "/" + name + ".log";
    const std::string raw = folder + "/" + name + ".raw";
    std::filesystem::remove(raw);
    std::ofstream(script_file) << script;
    std::vector<std::string> all = {"--fresh", "--script", script_file, "--log", log_file};
    all.insert(all.end(), args.begin(), args.end());
    ProcessResult run = run_game(all, display_->name(), {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw});
    EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
    samples = read_samples(raw);
    std::filesystem::remove(raw);
    return read_text(log_file);
  }

  static std::unique_ptr<VirtualDisplay> display_;
};

std::unique_ptr<VirtualDisplay> WindowSound::display_;

TEST_F(WindowSound, AShotIsWrittenToTheDeviceAfterSilence) {
  // The gameplay scene alone: no music (the sound handler comes with the menu), no enemy.
  std::vector<float> quiet, shot;
  play("sound_quiet", "wait 1\nwait 1\n", {"--scene", "gameplay"}, quiet);
  const std::string log = play("sound_shot", "wait 1\nkey Space\nwait 1\n", {"--scene", "gameplay"}, shot);
  ASSERT_NE(log.find("audio: play shot"), std::string::npos) << log;
  EXPECT_EQ(log.find("audio: no sound"), std::string::npos) << log;
  // Both ran their two seconds on the device; only the one with the shot was heard.
  ASSERT_GT(quiet.size(), static_cast<std::size_t>(kRate));
  ASSERT_GT(shot.size(), static_cast<std::size_t>(kRate));
  const std::vector<bool> quiet_heard = heard_windows(quiet);
  EXPECT_EQ(std::count(quiet_heard.begin(), quiet_heard.end(), true), 0);
  const std::vector<bool> shot_heard = heard_windows(shot);
  const auto first = std::find(shot_heard.begin(), shot_heard.end(), true);
  ASSERT_NE(first, shot_heard.end());
  // Silence until the shot a second in (fewer samples than a second's worth when the machine
  // keeps the device's thread waiting).
  EXPECT_GE(first - shot_heard.begin(), 5);
  float peak = 0;
  for (float s : shot) peak = std::max(peak, std::abs(s));
  EXPECT_GT(peak, 0.2f);
  EXPECT_LE(peak, 1.0f);
}

TEST_F(WindowSound, TheSoundTogglesPauseIsSilenceAndTheMusicGoesOnAfterIt) {
  std::vector<float> samples;
  const std::string log = play("sound_pause", "wait 2\ntap Settings\ntap Onn\nwait 3\ntap Off\nwait 2\n", {}, samples);
  ASSERT_NE(log.find("audio: pause on"), std::string::npos) << log;
  ASSERT_NE(log.find("audio: pause off"), std::string::npos) << log;
  const std::vector<bool> heard = heard_windows(samples);
  // The menu's music first, then a long silence, then the music again.
  const auto music = std::find(heard.begin(), heard.end(), true);
  ASSERT_NE(music, heard.end());
  const auto pause = std::find(music, heard.end(), false);
  ASSERT_NE(pause, heard.end());
  const auto again = std::find(pause, heard.end(), true);
  ASSERT_NE(again, heard.end());
  // Two seconds of music, three of pause, two of music, give or take what a busy machine
  // keeps the device's thread from writing.
  EXPECT_GE(pause - music, 10);
  EXPECT_GE(again - pause, 20);
  EXPECT_GE(heard.end() - again, 10);
  EXPECT_EQ(std::count(again, heard.end(), false), 0);  // the music plays through to the end
}

TEST_F(WindowSound, WithoutADeviceTheWindowRunsSilentAndSaysSoOnce) {
  const std::string folder = screenshot_folder();
  const std::string script = folder + "/sound_none.txt";
  const std::string log_file = folder + "/sound_none.log";
  std::ofstream(script) << "wait 1\ntap Play\nwait 0.5\n";
  ProcessResult run = run_game({"--fresh", "--script", script, "--log", log_file}, display_->name(),
                               {"SDL_AUDIODRIVER=no-such-driver"});
  EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
  const std::string log = read_text(log_file);
  const std::string line = "audio: no sound device (";
  const std::size_t at = log.find(line);
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_EQ(log.find(line, at + 1), std::string::npos);  // once
  EXPECT_NE(log.find("), playing silent", at), std::string::npos);
  EXPECT_NE(log.find("ui: pressed Play"), std::string::npos);  // the game went on
  EXPECT_NE(log.find("audio: play click"), std::string::npos);
}

TEST_F(WindowSound, AClipWithoutItsFileStaysSilentAndIsLoggedOnce) {
  // Streaming assets without the sounds folder.
  const std::string folder = screenshot_folder();
  const std::filesystem::path assets = folder + "/assets_without_sounds";
  std::filesystem::remove_all(assets);
  std::filesystem::copy(std::string(FPS_BIN_DIR) + "/../StreamingAssets", assets,
                        std::filesystem::copy_options::recursive);
  std::filesystem::remove_all(assets / "sounds");
  const std::string script = folder + "/sound_nofile.txt";
  const std::string log_file = folder + "/sound_nofile.log";
  std::ofstream(script) << "wait 1\ntap Settings\nwait 0.5\ntap CloseSettings\nwait 0.5\n";
  ProcessResult run =
      run_game({"--fresh", "--assets", assets.string(), "--script", script, "--log", log_file}, display_->name());
  EXPECT_EQ(run.exit_code, 0) << run.stderr_text;
  const std::string log = read_text(log_file);
  for (const char* clip : {"music", "click"}) {
    SCOPED_TRACE(clip);
    const std::string line =
        std::string("audio: ") + clip + " stays silent: no file " + assets.string() + "/sounds/" + clip + ".wav";
    const std::size_t at = log.find(line);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(line, at + 1), std::string::npos);  // once, however often it plays
  }
  EXPECT_GE(audio_lines(log).size(), 4u);  // the plays go on being logged
  std::filesystem::remove_all(assets);
}

TEST_F(WindowSound, TheWindowLogsTheAudioLinesAHeadlessRunDoes) {
  const std::string folder = screenshot_folder();
  const std::string script = folder + "/sound_same.txt";
  std::ofstream(script)
      << "wait 1\ntap Settings\nwait 0.5\ntap Onn\nwait 0.5\ntap Off\nwait 0.5\ntap CloseSettings\nwait 0.5\n";
  const std::string window_log = folder + "/sound_same_window.log";
  const std::string headless_log = folder + "/sound_same_headless.log";
  ProcessResult window = run_game({"--fresh", "--script", script, "--log", window_log}, display_->name());
  ProcessResult headless = run_game({"--fresh", "--script", script, "--log", headless_log}, "");
  ASSERT_EQ(window.exit_code, 0) << window.stderr_text;
  ASSERT_EQ(headless.exit_code, 0) << headless.stderr_text;
  const std::vector<std::string> from_window = audio_lines(read_text(window_log));
  EXPECT_EQ(from_window, audio_lines(read_text(headless_log)));
  EXPECT_EQ(from_window.size(), 7u);  // music, a click a tap, the pause on and off
}

}  // namespace
}  // namespace fps::window_test
