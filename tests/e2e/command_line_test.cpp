// Bad command lines and bad scripts: exit status 1, one line on stderr, no session run.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/game_process.h"
#include "tests/e2e/loopback_publisher.h"

namespace fps::e2e {
namespace {

struct BadOptions {
  std::vector<std::string> args;
  std::string message;  // what follows "fps-game: "
};

// Stderr is compared whole, prefix and final newline included, so a second line of output fails a
// case as surely as a wrong message does.
TEST(CommandLineTest, BadOptionsExitWithOneLine) {
  const std::vector<BadOptions> cases = {
      {{"--jump"}, "unknown option --jump (see: fps-game --help)"},
      {{"level1"}, "unexpected argument \"level1\" (see: fps-game --help)"},
      {{"--seed", "x"}, "--seed needs a whole number from 0 to 18446744073709551615, not \"x\""},
      {{"--seed"}, "--seed needs a value"},
      {{"--platform", "amiga"}, "--platform needs one of android, ios, windows, linux, osx, not \"amiga\""},
      {{"--max-seconds", "-1"}, "--max-seconds needs a positive number of seconds, not \"-1\""},
      {{"--fresh=yes"}, "--fresh takes no value"},
      {{"--fresh", "--data", "/tmp/x"}, "--fresh and --data name two different data folders: give one of them"},
      {{"--script", "/no/such/script.txt"}, "cannot read the script /no/such/script.txt"},
      {{"--fresh", "--assets", "/no/such/folder"}, "streaming assets folder /no/such/folder does not exist"},
  };
  GameRunner runner;
  for (const auto& c : cases) {
    // run_raw passes the words exactly as listed. GameRunner::run would append --headless and its
    // log options, and then the bare --seed case would no longer end the command line with its
    // value absent.
    GameRun run = runner.run_raw(c.args);
    EXPECT_EQ(run.exit_code, 1) << c.message;
    EXPECT_EQ(run.stderr_text, "fps-game: " + c.message + "\n");
  }
}

TEST(CommandLineTest, HelpPrintsUsageAndSucceeds) {
  GameRunner runner;
  // run_raw drops stdout, so what can be checked here is the exit status and that nothing went to
  // stderr.
  GameRun run = runner.run_raw({"--help"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.stderr_text, "");
}

struct BadScript {
  std::string script;
  std::string message;
};

TEST(CommandLineTest, ScriptErrorsNameTheLineAndNothingRuns) {
  const std::vector<BadScript> cases = {
      {"wait 1\n# a comment\njump\n", "script line 3: unknown command \"jump\""},
      {"\n\nwait soon\n", "script line 3: wait: needs a number of seconds from 0 to 86400, not \"soon\""},
      {"frames -1", "script line 1: frames: needs a whole number of frames, not \"-1\""},
      {"connectivity moon", "script line 1: connectivity: needs none, carrier or wifi, not \"moon\""},
      {"tap   # nothing to tap\n", "script line 1: tap: needs the name of a button"},
      {"dump-ui now\n", "script line 1: dump-ui: takes nothing or rects, not \"now\""},
      {"touch-down 1 2000 10\n",
       "script line 1: touch-down: needs ID X Y (a finger from 0 to 99, a point from 0 to 1280 and 0 to 720), not \"1 "
       "2000 10\""},
      {"touch-up x\n", "script line 1: touch-up: needs a finger from 0 to 99, not \"x\""},
      {"wait 1\nquit\nWait 1\n", "script line 3: unknown command \"Wait\""},
  };
  GameRunner runner;
  for (const auto& c : cases) {
    GameRun run = runner.run(c.script, {"--fresh"});
    EXPECT_EQ(run.exit_code, 1) << c.message;
    EXPECT_EQ(run.stderr_text, "fps-game: " + c.message + "\n");
    EXPECT_TRUE(run.raw_log.empty()) << c.message;  // no frame ran
    // The report stays null only when its file is absent or empty; malformed JSON would give a
    // discarded value, which is not null, and fail here.
    EXPECT_TRUE(run.report.is_null()) << c.message;
  }
}

// A relative --assets names the folder from where the game was started: the shipped
// document is read and applied offline as from an absolute one.
class RelativeAssetsTest : public LoopbackPublisherTest {};

// The relative path is worked out from the test's working directory, and the child inherits that
// directory because start_child sets no other, so both resolve it to the same folder.
TEST_F(RelativeAssetsTest, ARelativeAssetsFolderIsReadLikeAnAbsoluteOne) {
  ship_local_document();
  const std::string relative = std::filesystem::relative(assets_dir(), std::filesystem::current_path()).string();
  // Stops the test if the path came out absolute, since the run would then prove nothing about
  // relative ones.
  ASSERT_FALSE(std::filesystem::path(relative).is_absolute());
  GameRun run = runner_.run("wait 1\n", {"--fresh", "--assets", relative});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const nlohmann::json& chain = run.report["config_chain"];
  EXPECT_EQ(chain["documents"][0]["applied"], true) << chain.dump();
  EXPECT_EQ(chain["ads_object"], true);
}

}  // namespace
}  // namespace fps::e2e
