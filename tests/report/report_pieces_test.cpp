// The pieces of the session report that read the session: the log digest's kinds, the web
// journal's picture check, and the HTML page made from a report (escaped, well nested, with
// its charts and without script or outside resources).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "mediation/placement_watch.h"
#include "report/ads_report.h"
#include "report/frame_stats.h"
#include "report/html_page.h"
#include "report/html_report.h"
#include "report/log_digest.h"
#include "report/session_summary.h"
#include "report/svg_chart.h"
#include "report/web_journal.h"
#include "sim/testing.h"
#include "tests/report/html_check.h"

namespace fps::app {
namespace {

using nlohmann::json;

// A moment whose walk found an ad already on screen: "busy" on the timeline, counted as busy
// by its placement, neither walked nor among the moment's shows.
TEST(AdsSectionTest, ABusyMomentIsOnTheTimelineAndShowsNothing) {
  TestRuntime rt;
  moment_tally().start();
  // Both calls name the same moment and differ in the third field alone: the empty string becomes
  // "none" on the timeline, kShownBusy becomes "busy". The calls are raised before ads_section()
  // builds the section that is read below.
  PlacementWatch::moment_called->raise(MomentCall{AdMoment::pause, false, "", false});
  PlacementWatch::moment_called->raise(MomentCall{AdMoment::pause, false, std::string(kShownBusy), false});
  const json ads = ads_section();
  EXPECT_EQ(ads["timeline"][0]["shown"], "none");
  EXPECT_EQ(ads["timeline"][1]["believed"], "busy");
  EXPECT_EQ(ads["timeline"][1]["shown"], "busy");
  EXPECT_EQ(ads["moments"]["pause"]["calls"], 2);
  // The whole object is compared, so a "busy" key beside "none" would fail. Two calls thus leave
  // one entry here, and under the placement they split into one walked and one busy.
  EXPECT_EQ(ads["moments"]["pause"]["shows"], (json{{"none", 1}}));
  EXPECT_EQ(ads["placements"]["pause"]["walked"], 1);
  EXPECT_EQ(ads["placements"]["pause"]["busy"], 1);
  EXPECT_EQ(ads["placements"]["pause"]["shown"], 0);
}

TEST(LogDigestTest, LinesAreErrorsWarningsOrNeither) {
  // The pairs fix the borders between kinds. A failed load that reports "No fill" is a warning,
  // while one that says "error" is an error, and a line that merely contains "failed" can still be
  // plain information.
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
  // Totals count occurrences, not distinct lines: "filenotfound" twice and "Icon not find." once
  // make 3, though error_lines below has two entries.
  EXPECT_EQ(section["errors"], 3);
  EXPECT_EQ(section["warnings"], 1);
  // The repeat at 3.0 raises the count to 2 but leaves "first" at 1.0 and the line in its place,
  // ahead of the one that came at 2.0. "all fine" is in neither total.
  EXPECT_EQ(section["error_lines"], (json::array({{{"text", "filenotfound"}, {"count", 2}, {"first", 1.0}},
                                                  {{"text", "Icon not find."}, {"count", 1}, {"first", 2.0}}})));
  EXPECT_EQ(section["warning_lines"][0]["text"], "script: no button X");
}

TEST(WebJournalTest, PicturesArePngOrJpegByTheirFirstBytes) {
  using B = std::vector<std::uint8_t>;
  // The eight bytes of the PNG signature followed by one more: what comes after the signature must
  // not matter.
  EXPECT_TRUE(looks_like_image(B{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0}));
  EXPECT_TRUE(looks_like_image(B{0xff, 0xd8, 0xff, 0xe0}));
  EXPECT_FALSE(looks_like_image(B{'<', 'h', 't', 'm', 'l', '>'}));
  EXPECT_FALSE(looks_like_image(B{0x89, 'P', 'N'}));  // cut short
  // An empty body has no first byte to compare, so the length has to be settled before any byte is
  // read.
  EXPECT_FALSE(looks_like_image(B{}));
}

// A report with every section, its texts chosen to break a page that does not escape them.
json hostile_report() {
  // In nlohmann::json a braced list made up of pairs that start with a string turns into an
  // object. Lists of records are therefore spelled with json::array, so that a list of one record
  // stays a list.
  return json{
      {"seed", 1},
      {"ended_by", "end of script"},
      {"speed", {{"game_seconds_per_wall_second", 800.5}}},
      {"config_chain",
       {{"online", true},
        {"documents", json::array({{{"kind", "global"},
                                    {"source", "http://x/<script>alert(1)</script>"},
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
      {"frames",
       {{"count", 3},
        {"window", true},
        {"drawn", 2},
        {"frame_ms", {{"p50", 16.7}, {"max", 20.0}}},
        {"series", json::array({json::array({0.0, 16.7}), json::array({1.0, 20.0})})}}},
      {"levels", json::array({{{"mode", "levels"}, {"level", 1}, {"outcome", "won"}, {"duration", 20.0}},
                              {{"mode", "kill-count"}, {"level", 0}, {"outcome", "failed"}, {"duration", 9.0}}})},
      {"log",
       {{"errors", 1}, {"warnings", 0}, {"error_lines", json::array({{{"text", "a <b> & 'c'"}, {"count", 1}}})}}},
      {"scenes", json::array({{{"name", "menu"}, {"index", 0}}})},
      {"settings", {{"abcd", 1}}},
  };
}

TEST(HtmlReportTest, APageOfEverySectionWellNestedEscapedAndSelfContained) {
  const std::string html = session_report_html(hostile_report());
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>\n"));
  EXPECT_TRUE(html.ends_with("</html>\n"));
  // This also guards the chart labels: the network named "<fb>", written unescaped, would open a
  // tag that nothing closes.
  EXPECT_EQ(fps::testing::html_nesting_error(html), "");
  // The check looks for plain pieces of text such as "<script" and "src=". The escaped
  // "&lt;script&gt;" passes, and so do addresses shown as text, but report values holding "src="
  // or "href=" would trip it even when escaped.
  EXPECT_EQ(fps::testing::html_outside_reference(html), "");
  // Nine of these ids are keys of the report above; "summary" is not, so that section has to be
  // made by the page itself.
  for (const char* id :
       {"summary", "config_chain", "promo_cache", "ads", "banners", "frames", "levels", "log", "scenes", "settings"}) {
    EXPECT_NE(html.find(std::string("<section id=\"") + id + "\">"), std::string::npos) << id;
  }
  // The waterfall, the books, the impressions over time, the banners, the frame times and
  // the level outcomes.
  EXPECT_NE(html.find("Waterfall per placement"), std::string::npos);
  // Titles are searched as literal text, so rewording a heading on the page means changing it here
  // too.
  EXPECT_NE(html.find("Shows per format and network"), std::string::npos);
  EXPECT_NE(html.find("Impressions per network over time"), std::string::npos);
  EXPECT_NE(html.find("Frame times"), std::string::npos);
  EXPECT_NE(html.find("Level outcomes"), std::string::npos);
  // Counts the opening tags by searching on from one character past the last hit. The total of six
  // equals the charts listed above, so a chart added to the page or taken from it changes this
  // number.
  std::size_t charts = 0;
  for (std::size_t at = html.find("<svg"); at != std::string::npos; at = html.find("<svg", at + 1)) ++charts;
  EXPECT_EQ(charts, 6u);
  // Nested values are tables, never JSON text: the positions of a banner, the frame times.
  EXPECT_EQ(html.find("{&quot;"), std::string::npos);
  // The raw form is looked for beside the escaped one, because JSON dumped without passing through
  // the escaping would show up as this.
  EXPECT_EQ(html.find("{\""), std::string::npos);
  EXPECT_NE(html.find("<th>top</th><td>12.5</td>"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(html.find("HTTP 404 &quot;Not Found&quot; &amp; more"), std::string::npos);
  EXPECT_NE(html.find("a &lt;b&gt; &amp; &#39;c&#39;"), std::string::npos);
  // Outcomes keep their colours whatever the palette does with other labels.
  EXPECT_NE(html.find(chart_colour("won")), std::string::npos);
  EXPECT_NE(html.find(chart_colour("failed")), std::string::npos);
}

TEST(HtmlReportTest, CellsAreRoundedByWhatTheirKeyNames) {
  // The same kind of number is written differently by key: a share of 2/3 becomes "66.7 %", and an
  // integer 1 is still a share, "100.0 %". At one decimal 0.0234 would read 0.0, so wall_seconds
  // keeps more places. Null gives an empty cell.
  const struct {
    const char* key;
    json value;
    const char* text;
  } cases[] = {
      {"fill_rate", 2.0 / 3, "66.7 %"}, {"fill_rate", 1, "100.0 %"},    {"fill_rate", nullptr, ""},
      {"seconds", 12.345, "12.3"},      {"time", 0.05, "0.1"},          {"wall_seconds", 0.0234, "0.023"},
      {"seconds", 0.0, "0.0"},          {"duration", 3.0, "3.0"},       {"shows", 7, "7"},
      {"applied", true, "yes"},         {"online_at_end", false, "no"}, {"source", "a <b>", "a <b>"},
  };
  // "a <b>" comes back unchanged: json_text does not escape, so a caller that puts its result into
  // a page has to do that itself.
  for (const auto& c : cases) EXPECT_EQ(json_text(c.value, c.key), c.text) << c.key << " " << c.value;
}

TEST(HtmlReportTest, TablesKeepTheirColumnOrderAndNestValuesAsTables) {
  const json rows = json::array({{{"zeta", 1}, {"alpha", 2}, {"kind", "a"}, {"extra", {{"x", 1.25}}}},
                                 {{"kind", "b"}, {"list", json::array({1, 2})}}});
  // nlohmann::json keeps object keys sorted, so the row itself yields alpha, extra, kind, zeta.
  // Finding zeta before alpha shows that the list passed here sets the order. The rows also have
  // different keys: the second lacks zeta, alpha and extra.
  const std::string table = rows_table(rows, {"kind", "zeta", "alpha"});
  const std::size_t kind = table.find("<th>kind</th>"), zeta = table.find("<th>zeta</th>"),
                    alpha = table.find("<th>alpha</th>"), extra = table.find("<th>extra</th>");
  // Checking the last position is enough: a heading not found gives npos, the largest value, which
  // could not be less than a found position in the chain below.
  ASSERT_NE(extra, std::string::npos);
  EXPECT_LT(kind, zeta);
  EXPECT_LT(zeta, alpha);
  EXPECT_LT(alpha, extra);  // keys not named come after, as they came
  // 1.25 is exact in binary and so a true tie; it comes out as 1.2. A formatter that rounds halves
  // up would give 1.3 and fail here.
  EXPECT_NE(table.find("<td><table>\n<tr><th>x</th><td>1.2</td></tr>\n</table></td>"), std::string::npos) << table;
  // A list of plain values is joined into one cell instead of becoming a nested table.
  EXPECT_NE(table.find("<td>1, 2</td>"), std::string::npos);
  // Percentiles read from the middle to the largest, not in the alphabet's order.
  const std::string times = value_html(json{{"max", 9.0}, {"p99", 3.0}, {"p50", 1.0}});
  // The object holds its keys as max, p50, p99, so value_html has to reorder them.
  EXPECT_LT(times.find("<th>p50</th>"), times.find("<th>p99</th>"));
  EXPECT_LT(times.find("<th>p99</th>"), times.find("<th>max</th>"));
}

TEST(HtmlReportTest, EveryNetworkTheHouseCardTheFallbackAndNoneHaveColoursOfTheirOwn) {
  const std::vector<std::string> labels = {"admob",    "fb",   "unityad", "adcolony", "applovin",
                                           "startapp", "irns", "cb",      "myinster", "startapp (fallback)",
                                           "none"};
  // A set drops duplicates, so two labels sharing a colour would make it smaller than the list.
  std::set<std::string> colours;
  for (const std::string& label : labels) colours.insert(chart_colour(label));
  EXPECT_EQ(colours.size(), labels.size());
  // Distinct colours could come about by chance for this set of labels; being listed as fixed is
  // what is asked for here.
  for (const std::string& label : labels) {
    EXPECT_NE(std::find(fixed_colour_labels().begin(), fixed_colour_labels().end(), label), fixed_colour_labels().end())
        << label;
  }
  // Bars carry their counts: a reader needs no colour to read them.
  const std::string svg = svg_stacked_bars("t", {{"pause", {{"admob", 3}, {"none", 1}}}}, "calls");
  // The bar has parts of 3 and 1: the part shows its own count, and the next check finds the sum,
  // 4, followed by the unit passed in.
  EXPECT_NE(svg.find(">3</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find(">4 calls</text>"), std::string::npos);
}

TEST(HtmlReportTest, AnEmptyReportIsStillAWholePage) {
  // json::object() gives an empty object; a default json would be null, which is a different
  // input.
  const std::string html = session_report_html(json::object());
  EXPECT_EQ(fps::testing::html_nesting_error(html), "");
  EXPECT_NE(html.find("<section id=\"summary\">"), std::string::npos);
  EXPECT_EQ(html.find("<section id=\"ads\">"), std::string::npos);
}

TEST(HtmlReportTest, OnlyHtmlFileNamesGetThePage) {
  // The extension is matched whatever its case and may be .htm or .html, but it needs its dot: the
  // bare name "html" is refused below.
  EXPECT_TRUE(is_html_path("out.html"));
  EXPECT_TRUE(is_html_path("/tmp/OUT.HTM"));
  EXPECT_FALSE(is_html_path("out.json"));
  EXPECT_FALSE(is_html_path("html"));
}

TEST(FrameStatsTest, PercentilesByNearestRankAndAWindowsFramesOverOneSixtieth) {
  FrameStats none(false);
  // With no samples there is no rank to pick, and the percentile is 0.
  EXPECT_EQ(none.section(0)["step_cpu_us"]["p50"], 0);
  FrameStats ten(false);
  // Durations go in as seconds and come out as microseconds. By nearest rank the p50 of ten
  // samples is number ceil(0.5 * 10) = 5, and the p99 is number ceil(9.9) = 10. Adding from the
  // largest down shows that the order of coming does not matter.
  for (int i = 10; i >= 1; --i) ten.add(i, i * 1e-6);  // 1 .. 10 µs, in any order
  EXPECT_EQ(ten.section(10)["step_cpu_us"]["p50"], 5);
  EXPECT_EQ(ten.section(10)["step_cpu_us"]["p99"], 10);

  FrameStats window(true);
  // With the two slow frames below this makes 100 samples, so the p99 is the 99th smallest, 50 ms,
  // and the 100 ms frame appears only as the maximum.
  for (int i = 0; i < 98; ++i) window.add(i / 60.0, 1.0 / 60);
  window.add(2.0, 0.050);
  window.add(2.1, 0.100);
  const json section = window.section(101);
  // The count is the argument given to section(), while "drawn" is the number of samples added,
  // which is why 101 and 100 may differ.
  EXPECT_EQ(section["count"], 101);
  EXPECT_EQ(section["drawn"], 100);
  EXPECT_EQ(section["over_one_sixtieth"], 2);  // a frame of exactly 1/60 s is not over
  EXPECT_DOUBLE_EQ(section["frame_ms"]["p50"].get<double>(), 16.67);
  EXPECT_DOUBLE_EQ(section["frame_ms"]["p99"].get<double>(), 50);
  EXPECT_DOUBLE_EQ(section["frame_ms"]["max"].get<double>(), 100);
  EXPECT_LE(section["series"].size(), FrameStats::kSeriesPoints);

  // A long session still plots the slowest frame of each stretch.
  FrameStats headless(false);
  // One frame of 9 ms among 4999 of 0.2 ms. Thinning the series by averaging or by taking every so
  // many samples could lose it, so the largest plotted value is compared with 9000 µs.
  for (int i = 0; i < 5000; ++i) headless.add(i / 60.0, i == 4321 ? 0.009 : 0.0002);
  const json steps = headless.section(5000);
  EXPECT_EQ(steps["window"], false);
  EXPECT_DOUBLE_EQ(steps["step_cpu_us"]["p50"].get<double>(), 200);
  EXPECT_DOUBLE_EQ(steps["step_cpu_us"]["max"].get<double>(), 9000);
  EXPECT_LE(steps["series"].size(), FrameStats::kSeriesPoints);
  double slowest = 0;
  for (const json& point : steps["series"]) slowest = std::max(slowest, point[1].get<double>());
  EXPECT_DOUBLE_EQ(slowest, 9000);
}

// Hours of frames keep what the report says of every one of them, in bounded memory: the
// percentiles are those of all the samples (nearest rank, as reported), the series keeps at
// most its points, its slowest frame, and points in time order.
TEST(FrameStatsTest, AnHourOfFramesGivesThePercentilesOfEverySampleInBoundedSeries) {
  // The seed is fixed, but the standard leaves the distribution's algorithm to the library, so the
  // draws may differ between platforms. The expected percentiles are therefore worked out from the
  // same draws and not written down as numbers.
  std::mt19937 draw(7);
  // The logarithm of 1/60 as the mean puts the median frame at 1/60 s, and a lognormal draw is
  // above zero.
  std::lognormal_distribution<double> frame(std::log(1.0 / 60), 0.2);
  FrameStats stats(true);
  std::vector<double> reported;
  const int frames = 60 * 3600;
  for (int i = 0; i < frames; ++i) {
    // The planted frame of 0.75 s is 45 times the median, about 19 standard deviations out on the
    // log scale, so no draw can be expected to rival it as the slowest.
    const double seconds = i == 123456 ? 0.75 : frame(draw);
    stats.add(i / 60.0, seconds);
    // Scaling by 1e5 gives hundredths of a millisecond: 0.016666 s becomes 1666.6, rounds to 1667
    // and ends as 16.67. Rounding keeps the order, so picking a rank afterwards gives the same
    // value as rounding the picked sample.
    reported.push_back(std::round(seconds * 1e5) / 100);  // ms to 2 places
  }
  std::sort(reported.begin(), reported.end());
  const json section = stats.section(frames);
  for (const auto& [key, share] :
       std::vector<std::pair<const char*, double>>{{"p50", 0.5}, {"p95", 0.95}, {"p99", 0.99}}) {
    // Nearest rank counts from one and the vector from zero: for p50, ceil(0.5 * 216000) = 108000
    // is index 107999.
    const auto rank = static_cast<std::size_t>(std::ceil(share * frames)) - 1;
    EXPECT_DOUBLE_EQ(section["frame_ms"][key].get<double>(), reported[rank]) << key;
  }
  EXPECT_DOUBLE_EQ(section["frame_ms"]["max"].get<double>(), 750);
  EXPECT_EQ(section["drawn"], frames);
  const json& series = section["series"];
  EXPECT_LE(series.size(), FrameStats::kSeriesPoints);
  // The lower bound keeps the series from meeting its limit by throwing away too much detail.
  EXPECT_GE(series.size(), FrameStats::kSeriesPoints / 2);
  // Starting at -1 lets a first point at time 0 pass the strict comparison, which also rules out
  // two points at the same time.
  double slowest = 0, last_time = -1;
  for (const json& point : series) {
    slowest = std::max(slowest, point[1].get<double>());
    EXPECT_GT(point[0].get<double>(), last_time);
    last_time = point[0].get<double>();
  }
  EXPECT_DOUBLE_EQ(slowest, 750);
}

TEST(SessionSummaryTest, OneBlockOfTimeLevelsMomentsNetworksRewardsAndTheLog) {
  // Zero entries are here to be left out: the exit placement, never walked, and the fb banner
  // without shows. Myinster has no entry under networks, so its 1 comes from the timeline, whereas
  // admob's timeline show is not added to its book.
  const json report = {
      {"ended_by", "time limit"},
      {"game_time", 100.04},
      {"real_time", 101.0},
      {"wall_seconds", 0.85},
      {"levels", json::array({{{"mode", "levels"}, {"level", 2}, {"outcome", "won"}},
                              {{"mode", "kill-count"}, {"level", 1}, {"outcome", "failed"}}})},
      {"ads",
       {{"placements",
         {{"pause", {{"walked", 3}, {"shown", 1}, {"missed", 1}, {"skipped_platform", 0}}},
          {"exit", {{"walked", 0}, {"shown", 0}, {"missed", 0}, {"skipped_platform", 0}}},
          {"fail", {{"walked", 1}, {"shown", 1}, {"missed", 0}, {"skipped_platform", 0}, {"busy", 2}}}}},
        {"networks",
         {{"admob", {{"interstitial", {{"shows", 1}}}, {"video", {{"shows", 1}, {"rewards", 1}}}}},
          {"fb", {{"banner", {{"shows", 0}}}}}}},
        {"timeline", json::array({{{"shown", "myinster"}}, {{"shown", "admob"}}})}}},
      {"log", {{"errors", 1}, {"warnings", 2}}},
  };
  // The text is compared whole, spacing included. Mode "levels" reads "level 2" while other modes
  // keep their name, fail comes before pause although it was given last, and one error is singular
  // beside two warnings.
  EXPECT_EQ(session_summary(report),
            "Session summary (time limit)\n"
            "  time      100.0 s of game time, 101.0 s on the real clock, 0.85 s wall time\n"
            "  levels    2 played: level 2 won, kill-count 1 failed\n"
            "  moments   fail 1 of 1 (2 with an ad already up), pause 1 of 3 (1 missed)\n"
            "  networks  admob 1 interstitial, 1 video; myinster 1\n"
            "  rewards   1\n"
            "  log       1 error, 2 warnings\n");
}

TEST(SvgChartTest, CumulativeSeriesRiseByOnePerEventForEachLabel) {
  const auto series = cumulative_series({{1.0, "b"}, {2.0, "a"}, {3.0, "b"}});
  // Stops the test here if the size is wrong, since the lines below index both series.
  ASSERT_EQ(series.size(), 2u);
  // Series come sorted by label, not by first event: "b" happened first, yet "a" leads.
  EXPECT_EQ(series[0].label, "a");
  EXPECT_EQ(series[0].points, (std::vector<std::pair<double, double>>{{2.0, 1.0}}));
  // The second event of "b" lifts it to 2 at 3.0; the "a" at 2.0 adds no point to it, and no
  // starting point at zero is put in.
  EXPECT_EQ(series[1].points, (std::vector<std::pair<double, double>>{{1.0, 1.0}, {3.0, 2.0}}));
  // Asking twice must give the same colour, so a label looks alike in different charts.
  EXPECT_EQ(chart_colour("admob"), chart_colour("admob"));
}

}  // namespace
}  // namespace fps::app
