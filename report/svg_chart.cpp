/*
 * Builds bar and line charts as strings of inline SVG, with nothing kept between calls. A chart
 * first walks its data to find the largest value and gather the labels, then opens the svg
 * element, places shapes scaled to that value, and ends with a legend and the closing tag. Bars,
 * lines and legend squares all take their colour from chart_colour(), which is what makes the
 * legend match the drawing. Text handed in by callers goes through html_escape() once, at the
 * point where it is written. cumulative_series() prepares timed events in the form the step lines
 * draw.
 */
#include "report/svg_chart.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace fps::app {
namespace {

// Every label a reader compares across charts has a colour of its own: the eight networks in
// the Okabe-Ito palette (told apart with the common kinds of colour blindness), the house
// card, StartApp's fallback and what is not a show from Paul Tol's palettes, all distinct.
struct FixedColour {
  std::string_view label;
  const char* colour;
};
// Searched from the top with an exact, case-sensitive match. Colours keep the "#RRGGBB" form,
// because text_colour_on() reads the three channels by position.
constexpr FixedColour kFixedColours[] = {
    {"admob", "#0072B2"},                 // blue
    {"fb", "#56B4E9"},                    // sky blue
    {"unityad", "#009E73"},               // bluish green
    {"adcolony", "#F0E442"},              // yellow
    {"applovin", "#E69F00"},              // orange
    {"startapp", "#D55E00"},              // vermillion
    {"irns", "#CC79A7"},                  // reddish purple
    {"cb", "#000000"},                    // black
    {kHouseCardLabel, "#332288"},         // indigo
    {kStartAppFallbackLabel, "#999933"},  // olive
    {"none", "#BBBBBB"},                  // grey
    {"off", "#DDDDDD"},                   // pale grey
    {"busy", "#777777"},                  // dark grey
    {"won", "#117733"},                   // green
    {"failed", "#AA3377"},                // purple
};
// Other labels (positions, series) take one of these by a stable hash.
constexpr const char* kOtherColours[] = {"#44AA99", "#88CCEE", "#DDCC77", "#882255", "#117733", "#AA4499"};

// Dark text on light fills, white on dark ones, for labels inside bars.
const char* text_colour_on(const std::string& fill) {
  // Anything but "#RRGGBB" gets black text, which also keeps the substr() calls below within the
  // string.
  if (fill.size() != 7) return "#000";
  const auto channel = [&](std::size_t at) { return std::stoi(fill.substr(at, 2), nullptr, 16); };
  // Weighted by how bright each channel looks. "#F0E442" gives about 213 and takes black text;
  // "#0072B2" gives about 87 and takes white.
  const double luminance = 0.299 * channel(1) + 0.587 * channel(3) + 0.114 * channel(5);
  return luminance > 140 ? "#000" : "#fff";
}

std::string number(double value) {
  char text[32];
  // One decimal is enough for coordinates and keeps the text short: 12.345 becomes "12.3".
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// A short number for labels: integers without decimals.
std::string label_number(double value) {
  char text[32];
  // The round trip through an integer drops any fraction, so equality means a whole number: 3.0
  // prints as "3", 2.14 as "2.1".
  if (value == static_cast<double>(static_cast<long long>(value))) {
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
  } else {
    std::snprintf(text, sizeof text, "%.1f", value);
  }
  return text;
}

// Lays the labels out in one row from x, with y as the text baseline; the row does not wrap.
std::string legend(const std::vector<std::string>& labels, double x, double y) {
  std::string out;
  for (const std::string& label : labels) {
    out += "<rect x=\"" + number(x) + "\" y=\"" + number(y - 9) + "\" width=\"10\" height=\"10\" fill=\"" +
           chart_colour(label) + "\"/>";
    out +=
        "<text x=\"" + number(x + 14) + "\" y=\"" + number(y) + "\" font-size=\"11\">" + html_escape(label) + "</text>";
    // The width is estimated from the length: 14 to the text, 7 per byte, 10 of gap. "admob" moves
    // the next entry 59 to the right.
    x += 24 + 7.0 * static_cast<double>(label.size());
  }
  return out;
}

// Leaves the svg element open: the caller appends the shapes and then "</svg>". The title is
// written twice, as the title element and as visible text.
std::string svg_open(double width, double height, const std::string& title) {
  // Inline in an HTML page: no namespace attribute needed.
  return "<svg width=\"" + number(width) + "\" height=\"" + number(height) + "\" viewBox=\"0 0 " + number(width) + " " +
         number(height) + "\" role=\"img\" font-family=\"sans-serif\">" + "<title>" + html_escape(title) + "</title>" +
         "<text x=\"8\" y=\"16\" font-size=\"13\" font-weight=\"bold\">" + html_escape(title) + "</text>";
}

}  // namespace

std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // One pass over the input, so the ampersands written here are not escaped again. Escaping a
  // finished result would be: "&lt;" would turn into "&amp;lt;".
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string chart_colour(std::string_view label) {
  for (const FixedColour& fixed : kFixedColours) {
    if (fixed.label == label) return fixed.colour;
  }
  unsigned hash = 2166136261u;  // FNV-1a: stable across runs and machines
  // The cast keeps bytes above 127 from being sign-extended, which would make the hash depend on
  // whether char is signed. The multiplication wraps, as unsigned arithmetic does.
  for (char c : label) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  // Two labels may share a colour here, and changing the number of entries in kOtherColours can
  // recolour labels that use it.
  return kOtherColours[hash % std::size(kOtherColours)];
}

std::vector<std::string> fixed_colour_labels() {
  std::vector<std::string> labels;
  for (const FixedColour& fixed : kFixedColours) labels.emplace_back(fixed.label);
  return labels;
}

std::string svg_stacked_bars(const std::string& title, const std::vector<StackedBar>& bars, const std::string& unit) {
  // kLeft is the room for the bar labels; the longest bar spans kBarWidth, and the 90 added to the
  // chart's width below holds the totals.
  constexpr double kLeft = 110, kBarWidth = 420, kRow = 22, kTop = 28;
  double largest = 0;
  std::vector<std::string> labels;
  for (const StackedBar& bar : bars) {
    double total = 0;
    for (const BarPart& part : bar.parts) {
      total += part.value;
      // Labels are kept in order of first appearance, which becomes the legend's order. A part of
      // value zero draws nothing but is still listed.
      if (std::find(labels.begin(), labels.end(), part.label) == labels.end()) labels.push_back(part.label);
    }
    largest = std::max(largest, total);
  }
  // Three bars give 28 + 66 + 30 = 124; the last 30 hold the legend.
  const double height = kTop + kRow * static_cast<double>(bars.size()) + 30;
  std::string out = svg_open(kLeft + kBarWidth + 90, height, title);
  double y = kTop;
  for (const StackedBar& bar : bars) {
    out += "<text x=\"" + number(kLeft - 6) + "\" y=\"" + number(y + 14) + "\" font-size=\"11\" text-anchor=\"end\">" +
           html_escape(bar.label) + "</text>";
    double x = kLeft, total = 0;
    for (const BarPart& part : bar.parts) {
      if (part.value <= 0) continue;
      // One scale for all bars, so their lengths compare: with a largest total of 10, a part of 3
      // is 126 wide.
      const double w = largest > 0 ? kBarWidth * part.value / largest : 0;
      const std::string fill = chart_colour(part.label);
      out += "<rect x=\"" + number(x) + "\" y=\"" + number(y + 3) + "\" width=\"" + number(w) +
             "\" height=\"15\" fill=\"" + fill + "\" stroke=\"#fff\" stroke-width=\"0.5\"><title>" +
             html_escape(part.label) + ": " + label_number(part.value) + "</title></rect>";
      // The part's count on the bar where it fits, so no reader needs the colours alone.
      const std::string count = label_number(part.value);
      // About 7 per character plus a margin of 4: "12" needs a part at least 18 wide. A narrower
      // part still shows its count in its tooltip.
      if (w >= 7.0 * static_cast<double>(count.size()) + 4) {
        out += "<text x=\"" + number(x + w / 2) + "\" y=\"" + number(y + 14) +
               "\" font-size=\"10\" text-anchor=\"middle\" fill=\"" + text_colour_on(fill) + "\">" + count + "</text>";
      }
      x += w;
      total += part.value;
    }
    // "1 call", "2 calls"; a unit of one letter ("s") stays as it is.
    const std::string units =
        total == 1 && unit.size() > 1 && unit.back() == 's' ? unit.substr(0, unit.size() - 1) : unit;
    out += "<text x=\"" + number(x + 4) + "\" y=\"" + number(y + 14) + "\" font-size=\"11\">" + label_number(total) +
           " " + html_escape(units) + "</text>";
    y += kRow;
  }
  out += legend(labels, kLeft, y + 18);
  return out + "</svg>";
}

namespace {

// Draws both kinds of chart; `steps` changes only how a series' points are joined.
std::string lines_chart(const std::string& title, const std::string& x_label, const std::string& y_label,
                        const std::vector<Series>& series, bool steps) {
  constexpr double kLeft = 50, kTop = 28, kWidth = 520, kHeight = 200;
  double max_x = 0, max_y = 0;
  std::vector<std::string> labels;
  for (const Series& s : series) {
    labels.push_back(s.label);
    for (const auto& [x, y] : s.points) {
      max_x = std::max(max_x, x);
      max_y = std::max(max_y, y);
    }
  }
  // With no points, or none above zero, the axis runs to 1, so that px() and py() do not divide by
  // zero.
  if (max_x <= 0) max_x = 1;
  if (max_y <= 0) max_y = 1;
  auto px = [&](double x) { return kLeft + kWidth * x / max_x; };
  // SVG's y grows downwards, so the value is taken off the bottom edge: with max_y 4, a value of 1
  // lands at 28 + 200 - 50 = 178.
  auto py = [&](double y) { return kTop + kHeight - kHeight * y / max_y; };
  std::string out = svg_open(kLeft + kWidth + 20, kTop + kHeight + 60, title);
  // Axes with their ends labelled.
  out += "<path d=\"M" + number(kLeft) + " " + number(kTop) + "V" + number(kTop + kHeight) + "H" +
         number(kLeft + kWidth) + "\" stroke=\"#333\" fill=\"none\"/>";
  out += "<text x=\"" + number(kLeft - 4) + "\" y=\"" + number(kTop + 8) + "\" font-size=\"10\" text-anchor=\"end\">" +
         label_number(max_y) + "</text>";
  out += "<text x=\"" + number(kLeft - 4) + "\" y=\"" + number(kTop + kHeight) +
         "\" font-size=\"10\" text-anchor=\"end\">0</text>";
  out += "<text x=\"" + number(kLeft + kWidth) + "\" y=\"" + number(kTop + kHeight + 14) +
         "\" font-size=\"10\" text-anchor=\"end\">" + label_number(max_x) + "</text>";
  out += "<text x=\"" + number(kLeft + kWidth / 2) + "\" y=\"" + number(kTop + kHeight + 28) +
         "\" font-size=\"11\" text-anchor=\"middle\">" + html_escape(x_label) + "</text>";
  out += "<text x=\"12\" y=\"" + number(kTop + kHeight / 2) + "\" font-size=\"11\" transform=\"rotate(-90 12 " +
         number(kTop + kHeight / 2) + ")\" text-anchor=\"middle\">" + html_escape(y_label) + "</text>";
  for (const Series& s : series) {
    if (s.points.empty()) continue;
    std::string d;
    if (steps) {
      // Starts at the origin, then goes across at the old height before moving to the new one, so
      // a value holds until the next point's x. For (2,1) and (5,2) the line is at 0 up to x 2,
      // and at 1 up to x 5.
      d = "M" + number(px(0)) + " " + number(py(0));
      for (const auto& [x, y] : s.points) d += "H" + number(px(x)) + "V" + number(py(y));
      // Carries the last value on to the largest x of all the series, so every line ends at the
      // right edge.
      d += "H" + number(px(max_x));
    } else {
      for (const auto& [x, y] : s.points) d += (d.empty() ? "M" : "L") + number(px(x)) + " " + number(py(y));
    }
    out += "<path d=\"" + d + "\" stroke=\"" + chart_colour(s.label) + "\" stroke-width=\"2\" fill=\"none\"><title>" +
           html_escape(s.label) + "</title></path>";
  }
  out += legend(labels, kLeft, kTop + kHeight + 50);
  return out + "</svg>";
}

}  // namespace

std::string svg_step_lines(const std::string& title, const std::string& x_label, const std::string& y_label,
                           const std::vector<Series>& series) {
  return lines_chart(title, x_label, y_label, series, true);
}

std::string svg_line_chart(const std::string& title, const std::string& x_label, const std::string& y_label,
                           const std::vector<Series>& series) {
  return lines_chart(title, x_label, y_label, series, false);
}

// Events are expected in ascending time, since points keep the order they come in. (1, fb), (2,
// admob), (4, fb) gives admob (2,1) and fb (1,1), (4,2). The map returns the series sorted by
// label.
std::vector<Series> cumulative_series(const std::vector<std::pair<double, std::string>>& events) {
  std::map<std::string, Series> by_label;
  for (const auto& [time, label] : events) {
    Series& s = by_label[label];
    s.label = label;
    // The size is read before the point is added, so a label's first event counts as 1.
    s.points.emplace_back(time, static_cast<double>(s.points.size() + 1));
  }
  std::vector<Series> out;
  for (auto& [label, s] : by_label) out.push_back(std::move(s));
  return out;
}

}  // namespace fps::app
