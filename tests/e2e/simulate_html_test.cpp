// adconfig simulate --html on the sample chain: one self-contained page with the waterfall
// per placement and the impressions over time, holding what the text output says.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "runtime/testing.h"
#include "tests/e2e/child_process.h"
#include "tests/report/html_check.h"

namespace fps::e2e {
namespace {

// Runs build/bin/adconfig with `args`, its stdout into `out_path`; the exit status.
int run_tool(const std::vector<std::string>& args, const std::string& out_path) {
  std::vector<std::string> argv = {std::string(FPS_BIN_DIR) + "/adconfig"};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_child(argv, {{1, out_path}});
}

TEST(SimulateHtmlTest, TheSampleChainAsOnePageOfChartsAndTables) {
  TempFolder folder;
  const std::string samples = std::string(FPS_SOURCE_DIR) + "/assets/config/";
  const std::string page = folder.path() + "/simulation.html";
  const std::string out = folder.path() + "/out.txt";
  ASSERT_EQ(run_tool({"simulate", "--plain", samples + "local.xml", samples + "account.xml", samples + "global.xml",
                      "--moments", "pause*3,fail*2,select,exit,video*2", "--house-ad", "cached", "--fill", "admob=0",
                      "--html", page},
                     out),
            0);
  const std::string html = read_text(page);
  ASSERT_TRUE(html.starts_with("<!DOCTYPE html>")) << html.substr(0, 200);
  EXPECT_EQ(fps::testing::html_nesting_error(html), "");
  EXPECT_EQ(fps::testing::html_outside_reference(html), "");
  for (const char* id : {"summary", "placements", "impressions", "networks", "moments"}) {
    EXPECT_NE(html.find(std::string("<section id=\"") + id + "\">"), std::string::npos) << id;
  }
  EXPECT_NE(html.find("<svg"), std::string::npos);
  // The text output still goes to stdout, and the page holds its heading and shows.
  const std::string text = read_text(out);
  ASSERT_TRUE(text.starts_with("Online start, 3 documents, seed 1")) << text;
  EXPECT_NE(html.find("Online start, 3 documents, seed 1"), std::string::npos);
  // Every network the totals name as showing is a row of the networks table.
  const std::string shows_line = "shows per network:";
  const auto at = text.find(shows_line);
  ASSERT_NE(at, std::string::npos) << text;
  std::istringstream shows(text.substr(at + shows_line.size(), text.find('\n', at) - at - shows_line.size()));
  int networks = 0;
  for (std::string keyword, count; shows >> keyword >> count; ++networks) {
    EXPECT_NE(html.find("<td>" + keyword + "</td>"), std::string::npos) << keyword;
  }
  EXPECT_GT(networks, 0) << text;
  // The same arguments, the same page.
  const std::string again = folder.path() + "/again.html";
  ASSERT_EQ(run_tool({"simulate", "--plain", samples + "local.xml", samples + "account.xml", samples + "global.xml",
                      "--moments", "pause*3,fail*2,select,exit,video*2", "--house-ad", "cached", "--fill", "admob=0",
                      "--html", again},
                     out),
            0);
  EXPECT_EQ(read_text(again), html);

  // The page's books are the JSON's: each a row of its networks table, in column order, and
  // each moment a row of what it believed and what appeared.
  const std::string json_out = folder.path() + "/out.json";
  ASSERT_EQ(run_tool({"simulate", "--plain", samples + "local.xml", samples + "account.xml", samples + "global.xml",
                      "--moments", "pause*3,fail*2,select,exit,video*2", "--house-ad", "cached", "--fill", "admob=0",
                      "--json"},
                     json_out),
            0);
  const nlohmann::json report = nlohmann::json::parse(read_text(json_out));
  ASSERT_FALSE(report["networks"].empty());
  for (const auto& [network, formats] : report["networks"].items()) {
    for (const auto& [format, book] : formats.items()) {
      const std::string row = fps::testing::book_row(network, format, book);
      EXPECT_NE(html.find(row), std::string::npos) << row;
    }
  }
  for (const auto& m : report["moments"]) {
    const std::string cells =
        "<td>" + m["believed"].get<std::string>() + "</td><td>" + m["shown"].get<std::string>() + "</td>";
    EXPECT_NE(html.find(cells), std::string::npos) << cells;
  }
}

}  // namespace
}  // namespace fps::e2e
