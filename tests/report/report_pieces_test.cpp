// The pieces of the session report that read the session: the log digest's kinds, the web
// journal's picture check, and the HTML page made from a report (escaped, well nested, with
// its charts and without script or outside resources).

#include <gtest/gtest.h>

#include <string>

#include "report/html_report.h"
#include "report/log_digest.h"
#include "report/svg_chart.h"
#include "report/web_journal.h"
#include "tests/report/html_check.h"

namespace fps::app {
namespace {

using nlohmann::json;

TEST(LogDigestTest, LinesAreErrorsWarningsOrNeither) {
  const struct {
    const char* line;
    LogKind kind;
  } cases[] = {
      {"Configuration document http://127.0.0.1:1/global.txt: HTTP 404 Not Found", LogKind::Error},
      {"Configuration document /a/Data.xml could not be read: no such file", LogKind::Error},
      {"filenotfound", LogKind::Error},
      {"Icon not find.", LogKind::Error},
      {"Promotion image could not be cached: disk full", LogKind::Error},
      {"xml path is null", LogKind::Error},
      {"HandleInterstitialFailedToLoad admob event received with message: No fill", LogKind::Warning},
      {"Interstitial ad fb failed to load with error: Timeout", LogKind::Error},  // the error word wins
      {"script: no button Play", LogKind::Warning},
      {"script: fire refused", LogKind::Warning},
      {"sdk admob failed interstitial ca-app-pub-1/2", LogKind::Info},  // counted by the ads section
      {"globalcomplete", LogKind::Info},
      {"ui: pressed Pause", LogKind::Info},
  };
  for (const auto& c : cases) EXPECT_EQ(classify_log_line(c.line), c.kind) << c.line;
}

TEST(LogDigestTest, EachDistinctLineOnceWithItsCountAndFirstTimeInOrderOfComing) {
  LogDigest digest;
  digest.add(1.0, "filenotfound");
  digest.add(1.5, "script: no button X");
  digest.add(2.0, "Icon not find.");
  digest.add(3.0, "filenotfound");
  digest.add(3.5, "all fine");
  const json section = digest.section();
  EXPECT_EQ(section["errors"], 3);
  EXPECT_EQ(section["warnings"], 1);
  EXPECT_EQ(section["error_lines"], (json::array({{{"text", "filenotfound"}, {"count", 2}, {"first", 1.0}},
                                                  {{"text", "Icon not find."}, {"count", 1}, {"first", 2.0}}})));
  EXPECT_EQ(section["warning_lines"][0]["text"], "script: no button X");
}

TEST(WebJournalTest, PicturesArePngOrJpegByTheirFirstBytes) {
  using B = std::vector<std::uint8_t>;
  EXPECT_TRUE(looks_like_image(B{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0}));
  EXPECT_TRUE(looks_like_image(B{0xff, 0xd8, 0xff, 0xe0}));
  EXPECT_FALSE(looks_like_image(B{'<', 'h', 't', 'm', 'l', '>'}));
  EXPECT_FALSE(looks_like_image(B{0x89, 'P', 'N'}));  // cut short
  EXPECT_FALSE(looks_like_image(B{}));
}

// A report with every section, its texts chosen to break a page that does not escape them.
json hostile_report() {
  return json{
      {"seed", 1},
      {"ended_by", "end of script"},
      {"speed", {{"game_seconds_per_wall_second", 800.5}}},
      {"config_chain",
       {{"online", true},
        {"documents", json::array({{{"kind", "global"}, {"source", "http://x/<script>alert(1)</script>"},
                                    {"error", "HTTP 404 \"Not Found\" & more"}}})}}},
      {"promo_cache", {{"listed", 1}, {"entries", json::array({{{"url", "http://x/a.png"}, {"image", false}}})}}},
      {"ads",
       {{"moments", {{"pause", {{"calls", 3}, {"suppressed", 1}, {"shows", {{"admob", 1}, {"none", 1}}}}}}},
        {"placements", {{"pause", {{"walked", 2}, {"shown", 1}, {"fallbacks", 0}, {"fill_rate", 0.5}}}}},
        {"networks", {{"admob", {{"interstitial", {{"requests", 2}, {"fills", 1}, {"fill_rate", 0.5}}}}}}},
        {"timeline", json::array({{{"time", 3.0}, {"moment", "pause"}, {"shown", "admob"}}})},
        {"impressions", json::array({{{"time", 1.0}, {"network", "admob"}, {"format", "banner"}},
                                     {{"time", 3.0}, {"network", "admob"}, {"format", "interstitial"}},
                                     {{"time", 4.0}, {"network", "<fb>"}, {"format", "banner"}}})}}},
      {"banners", {{"fb", {{"seconds", 12.5}, {"positions", {{"top", 12.5}}}}}}},
      {"levels", json::array({{{"mode", "levels"}, {"level", 1}, {"outcome", "won"}, {"duration", 20.0}},
                              {{"mode", "kill-count"}, {"level", 0}, {"outcome", "failed"}, {"duration", 9.0}}})},
      {"log", {{"errors", 1}, {"warnings", 0}, {"error_lines", json::array({{{"text", "a <b> & 'c'"}, {"count", 1}}})}}},
      {"scenes", json::array({{{"name", "menu"}, {"index", 0}}})},
      {"settings", {{"abcd", 1}}},
  };
}

TEST(HtmlReportTest, APageOfEverySectionWellNestedEscapedAndSelfContained) {
  const std::string html = session_report_html(hostile_report());
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>\n"));
  EXPECT_TRUE(html.ends_with("</html>\n"));
  EXPECT_EQ(fps::testing::html_nesting_error(html), "");
  EXPECT_EQ(fps::testing::html_outside_reference(html), "");
  for (const char* id : {"summary", "config_chain", "promo_cache", "ads", "banners", "levels", "log", "scenes", "settings"}) {
    EXPECT_NE(html.find(std::string("<section id=\"") + id + "\">"), std::string::npos) << id;
  }
  // The waterfall, the impressions over time, the banners and the level outcomes.
  EXPECT_NE(html.find("Waterfall per placement"), std::string::npos);
  EXPECT_NE(html.find("Impressions per network over time"), std::string::npos);
  EXPECT_NE(html.find("Level outcomes"), std::string::npos);
  std::size_t charts = 0;
  for (std::size_t at = html.find("<svg"); at != std::string::npos; at = html.find("<svg", at + 1)) ++charts;
  EXPECT_EQ(charts, 4u);
  EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(html.find("HTTP 404 &quot;Not Found&quot; &amp; more"), std::string::npos);
  EXPECT_NE(html.find("a &lt;b&gt; &amp; &#39;c&#39;"), std::string::npos);
  // Outcomes keep their colours whatever the palette does with other labels.
  EXPECT_NE(html.find(chart_colour("won")), std::string::npos);
  EXPECT_NE(html.find(chart_colour("failed")), std::string::npos);
}

TEST(HtmlReportTest, AnEmptyReportIsStillAWholePage) {
  const std::string html = session_report_html(json::object());
  EXPECT_EQ(fps::testing::html_nesting_error(html), "");
  EXPECT_NE(html.find("<section id=\"summary\">"), std::string::npos);
  EXPECT_EQ(html.find("<section id=\"ads\">"), std::string::npos);
}

TEST(HtmlReportTest, OnlyHtmlFileNamesGetThePage) {
  EXPECT_TRUE(is_html_path("out.html"));
  EXPECT_TRUE(is_html_path("/tmp/OUT.HTM"));
  EXPECT_FALSE(is_html_path("out.json"));
  EXPECT_FALSE(is_html_path("html"));
}

TEST(SvgChartTest, CumulativeSeriesRiseByOnePerEventForEachLabel) {
  const auto series = cumulative_series({{1.0, "b"}, {2.0, "a"}, {3.0, "b"}});
  ASSERT_EQ(series.size(), 2u);
  EXPECT_EQ(series[0].label, "a");
  EXPECT_EQ(series[0].points, (std::vector<std::pair<double, double>>{{2.0, 1.0}}));
  EXPECT_EQ(series[1].points, (std::vector<std::pair<double, double>>{{1.0, 1.0}, {3.0, 2.0}}));
  EXPECT_EQ(chart_colour("admob"), chart_colour("admob"));
}

}  // namespace
}  // namespace fps::app
