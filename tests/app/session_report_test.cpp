/*
 * Checks what a session leaves behind in writing: its stored settings as JSON, the report file,
 * and the log with clock stamps. The settings and report tests work in a temporary folder. The log
 * test passes captured lines through SessionLog into a string stream.
 */
#include "report/session_report.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/session/session_log.h"
#include "runtime/log_capture.h"
#include "runtime/sqlite_settings.h"
#include "runtime/testing.h"

namespace fps::app {
namespace {

TEST(SessionReportTest, SettingsListEveryKeyIntegersAsNumbersTextsAsStrings) {
  TempFolder folder;
  SqliteSettings store(folder.path() + "/settings.sqlite");
  store.set_int("MaxPlayed", 3);
  store.set_int("Negative", -7);
  store.set_int("Smallest", INT_MIN);
  // Text made of digits must come back as a JSON string: the stored type decides, not the look of
  // the value.
  store.set_string("StartAppID", "208415937");
  store.set_string("Empty", "");
  EXPECT_EQ(
      settings_section(store),
      (nlohmann::json{
          {"Empty", ""}, {"MaxPlayed", 3}, {"Negative", -7}, {"Smallest", INT_MIN}, {"StartAppID", "208415937"}}));
  store.delete_all();
  EXPECT_EQ(settings_section(store), nlohmann::json::object());
}

TEST(SessionReportTest, WritesTheReportAsOneJsonObject) {
  TempFolder folder;
  const std::string path = folder.path() + "/report.json";
  ASSERT_TRUE(write_report(nlohmann::json{{"seed", 9}, {"quit", true}}, path).ok());
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(nlohmann::json::parse(text.str()), (nlohmann::json{{"seed", 9}, {"quit", true}}));
  // A missing parent folder is reported through the status.
  EXPECT_FALSE(write_report(nlohmann::json::object(), folder.path() + "/no/such/folder/r.json").ok());
}

TEST(SessionLogTest, StampsEachLineWithTheClockAndKeepsItOneLine) {
  EXPECT_EQ(clock_stamp(0), "[0.000] ");
  EXPECT_EQ(clock_stamp(59.0 / 60), "[0.983] ");
  EXPECT_EQ(clock_stamp(125.0004), "[125.000] ");
  std::ostringstream out;
  SessionLog log(out);
  LogCapture capture;
  capture.add("first");
  capture.add("two\nlines");
  // Both waiting lines get the time of the drain, 1.5. Draining also empties the capture, so the
  // next call writes "later" alone.
  log.drain(capture, 1.5);
  capture.add("later");
  log.drain(capture, 2);
  // The line break inside an entry is written as a backslash and an n, which keeps three entries
  // on three lines.
  EXPECT_EQ(out.str(), "[1.500] first\n[1.500] two\\nlines\n[2.000] later\n");
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_EQ(log.lines_written(), 3);
}

}  // namespace
}  // namespace fps::app
