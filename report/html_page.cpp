#include "report/html_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "report/svg_chart.h"

namespace fps::app {

HtmlPage::HtmlPage(std::string title) : title_(std::move(title)) {}

void HtmlPage::add_section(const std::string& id, const std::string& heading, const std::string& body) {
  sections_ += "<section id=\"" + html_escape(id) + "\">\n<h2>" + html_escape(heading) + "</h2>\n" + body + "\n</section>\n";
}

std::string HtmlPage::html() const {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + html_escape(title_) +
         "</title>\n<style>\nbody{font-family:sans-serif;margin:1.5em;color:#222}"
         "table{border-collapse:collapse;margin:.5em 0}td,th{border:1px solid #ccc;padding:2px 8px;text-align:left;"
         "font-size:13px}th{background:#f0f0f0}section{margin-bottom:2em}svg{display:block;margin:.5em 0}\n"
         "</style>\n</head>\n<body>\n<h1>" +
         html_escape(title_) + "</h1>\n" + sections_ + "</body>\n</html>\n";
}

std::string json_text(const nlohmann::json& value) {
  if (value.is_null()) return "";
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_float()) {
    const double v = value.get<double>();
    if (!std::isfinite(v)) return "";
    char text[40];
    std::snprintf(text, sizeof text, "%.3f", v);
    std::string out = text;
    while (out.size() > 1 && out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out;
  }
  return value.dump();
}

std::string key_value_table(const nlohmann::json& object) {
  std::string out = "<table>\n";
  for (const auto& [key, value] : object.items()) {
    out += "<tr><th>" + html_escape(key) + "</th><td>" + html_escape(json_text(value)) + "</td></tr>\n";
  }
  return out + "</table>";
}

std::string rows_table(const nlohmann::json& rows) {
  if (!rows.is_array() || rows.empty()) return paragraph("(none)");
  std::vector<std::string> columns;
  for (const auto& row : rows) {
    if (!row.is_object()) continue;
    for (const auto& [key, value] : row.items()) {
      if (std::find(columns.begin(), columns.end(), key) == columns.end()) columns.push_back(key);
    }
  }
  std::string out = "<table>\n<tr>";
  for (const std::string& column : columns) out += "<th>" + html_escape(column) + "</th>";
  out += "</tr>\n";
  for (const auto& row : rows) {
    out += "<tr>";
    for (const std::string& column : columns) {
      const bool has = row.is_object() && row.contains(column);
      out += "<td>" + (has ? html_escape(json_text(row[column])) : std::string()) + "</td>";
    }
    out += "</tr>\n";
  }
  return out + "</table>";
}

std::string paragraph(const std::string& text) { return "<p>" + html_escape(text) + "</p>"; }

}  // namespace fps::app
