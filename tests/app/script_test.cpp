/*
 * Follows a session script from its text to the calls it makes. parse_script checks the text
 * against a command table and gives either the numbered lines or the error of the first bad one;
 * the table's entries then run those lines on a SessionControl. A recording session takes the
 * place of a real one, so the tests compare what was asked without running a game.
 */
#include "app/session/script.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/session/script_commands.h"
#include "app/session/session_control.h"

namespace fps::app {
namespace {

// Records what the commands asked of the session.
class RecordingSession final : public SessionControl {
 public:
  // One text for each call, in the order of arrival, so a single comparison checks the order, the
  // count and the arguments.
  std::vector<std::string> calls;
  void run_frames(long frames) override { calls.push_back("frames " + std::to_string(frames)); }
  // std::to_string writes a double with six decimals, so `wait 0.5` is recorded as "seconds
  // 0.500000".
  void run_seconds(double seconds) override { calls.push_back("seconds " + std::to_string(seconds)); }
  // The brackets would show a stray space at either end of the name.
  void tap_button(const std::string& name) override { calls.push_back("tap [" + name + "]"); }
  void press_back() override { calls.push_back("back"); }
  void set_connectivity(NetworkReachability r) override {
    // Recorded as the enum's number: the test below expects 0 for none, 1 for carrier and 2 for
    // wifi.
    calls.push_back("connectivity " + std::to_string(static_cast<int>(r)));
  }
  void dump_ui() override { calls.push_back("dump-ui"); }
  void quit() override { calls.push_back("quit"); }
  void move_player(float f, float r, double s) override {
    calls.push_back("move " + std::to_string(f) + " " + std::to_string(r) + " " + std::to_string(s));
  }
  void turn_player(float y, float p) override {
    calls.push_back("turn " + std::to_string(y) + " " + std::to_string(p));
  }
  void aim_at(const std::string& name) override { calls.push_back("aim-at [" + name + "]"); }
  void fire() override { calls.push_back("fire"); }
  void tap_object(const std::string& name) override { calls.push_back("tap-object [" + name + "]"); }
};

TEST(ScriptTest, ReadsCommandsWithTheirLinesSkippingCommentsAndBlanks) {
  // Mixes a trailing comment, a leading tab, a CRLF ending, a line of spaces and a last line
  // without a newline. Skipped lines still count: "back" is the fourth entry but carries line
  // number 7. Spaces around an argument go, the one inside "More us" stays.
  const std::string text =
      "# a session\n"
      "\n"
      "wait 2.5   # seconds\n"
      "\ttap   More us  \r\n"
      "frames 3\n"
      "   \n"
      "back";
  Result<Script> script = parse_script(text, standard_commands());
  ASSERT_TRUE(script.ok()) << script.error();
  // Must stop the test on a mismatch, as the loop below indexes the script by the size of the
  // expected list.
  ASSERT_EQ(script.value().size(), 4u);
  const std::vector<std::tuple<int, std::string, std::string>> expected = {
      {3, "wait", "2.5"}, {4, "tap", "More us"}, {5, "frames", "3"}, {7, "back", ""}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const ScriptLine& line = script.value()[i];
    EXPECT_EQ(std::tie(line.line, line.command, line.argument),
              std::tie(std::get<0>(expected[i]), std::get<1>(expected[i]), std::get<2>(expected[i])));
  }
}

TEST(ScriptTest, TheFirstBadLineStopsTheReading) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"wait 1\njump high\nalso bad", "script line 2: unknown command \"jump\""},
      {"wait", "script line 1: wait: needs a number of seconds from 0 to 86400, not \"\""},
      {"wait -1", "script line 1: wait: needs a number of seconds from 0 to 86400, not \"-1\""},
      {"wait nan", "script line 1: wait: needs a number of seconds from 0 to 86400, not \"nan\""},
      {"wait 1e9", "script line 1: wait: needs a number of seconds from 0 to 86400, not \"1e9\""},
      {"frames 2.5", "script line 1: frames: needs a whole number of frames, not \"2.5\""},
      {"connectivity WIFI", "script line 1: connectivity: needs none, carrier or wifi, not \"WIFI\""},
      {"back now", "script line 1: back: takes no argument"},
      {"quit 1", "script line 1: quit: takes no argument"},
      {"tap", "script line 1: tap: needs the name of a button"},
  };
  for (const auto& [text, error] : cases) {
    Result<Script> script = parse_script(text, standard_commands());
    EXPECT_FALSE(script.ok()) << text;
    EXPECT_EQ(script.error(), error);
  }
}

TEST(ScriptTest, EachStandardCommandReachesTheSession) {
  const std::string text =
      "wait 0.5\nframes 12\ntap Level1\nback\nconnectivity none\nconnectivity carrier\nconnectivity "
      "wifi\ndump-ui\nquit\n";
  const CommandTable commands = standard_commands();
  Result<Script> script = parse_script(text, commands);
  ASSERT_TRUE(script.ok()) << script.error();
  RecordingSession session;
  // The result of find is used without a null check: parsing against this same table has already
  // refused unknown commands.
  for (const ScriptLine& line : script.value()) commands.find(line.command)->run(session, line.argument);
  EXPECT_EQ(session.calls,
            (std::vector<std::string>{"seconds 0.500000", "frames 12", "tap [Level1]", "back", "connectivity 0",
                                      "connectivity 1", "connectivity 2", "dump-ui", "quit"}));
}

TEST(ScriptTest, ATableGrowsByAddingCommands) {
  CommandTable commands = standard_commands();
  int ran = 0;
  // The first member is null here, and the argument "gold" is still accepted and passed on
  // unchanged.
  commands.add("cheat", {nullptr, [&](SessionControl&, const std::string& a) { ran += a == "gold" ? 1 : 0; }});
  Result<Script> script = parse_script("cheat gold\n", commands);
  ASSERT_TRUE(script.ok()) << script.error();
  RecordingSession session;
  commands.find("cheat")->run(session, script.value()[0].argument);
  EXPECT_EQ(ran, 1);
  // The addition belongs to the one table: a fresh standard table still refuses the command.
  EXPECT_FALSE(parse_script("cheat\n", standard_commands()).ok());
}

}  // namespace
}  // namespace fps::app
