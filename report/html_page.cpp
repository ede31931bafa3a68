/*
 * Builds a single HTML page with inline styles, and renders JSON of any shape as tables and text
 * for its sections. value_html() picks the form for a value and calls the table functions, which
 * call it again for every cell, so nested objects become nested tables. json_text() yields plain
 * text; escaping happens once, where that text enters the markup.
 */
#include "report/html_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "report/svg_chart.h"

namespace fps::app {

HtmlPage::HtmlPage(std::string title) : title_(std::move(title)) {}

void HtmlPage::add_section(const std::string& id, const std::string& heading, const std::string& body) {
  // The body goes in as it stands, so the caller must pass finished HTML; only the id and heading
  // are escaped here.
  sections_ +=
      "<section id=\"" + html_escape(id) + "\">\n<h2>" + html_escape(heading) + "</h2>\n" + body + "\n</section>\n";
}

std::string HtmlPage::html() const {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + html_escape(title_) +
         "</title>\n<style>\nbody{font-family:sans-serif;margin:1.5em;color:#222}"
         "table{border-collapse:collapse;margin:.5em 0}td,th{border:1px solid #ccc;padding:2px 8px;text-align:left;"
         "font-size:13px;vertical-align:top}th{background:#f0f0f0}td table{margin:0}section{margin-bottom:2em}"
         "svg{display:block;margin:.5em 0}\n"
         "</style>\n</head>\n<body>\n<h1>" +
         html_escape(title_) + "</h1>\n" + sections_ + "</body>\n</html>\n";
}

namespace {

bool is_rate_key(const std::string& key) { return key == "fill_rate" || key.ends_with("_rate") || key == "rate"; }

std::string fixed_text(double value, int decimals, const char* unit = "") {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f%s", decimals, value, unit);
  std::string out = text;
  // Drops the sign of a negative value that rounds to zero: -0.04 prints as "-0.0" and becomes
  // "0.0". The test with a trailing space covers a unit such as " %".
  if (out == "-0.0" || out.starts_with("-0.0 ")) out.erase(0, 1);
  return out;
}

// The columns of rows: `first` in order, then the other keys as they come.
std::vector<std::string> ordered_keys(const std::vector<const nlohmann::json*>& objects,
                                      const std::vector<std::string>& first) {
  std::vector<std::string> keys;
  for (const std::string& key : first) {
    for (const nlohmann::json* object : objects) {
      // A preferred key that no object holds gets no column.
      if (object->contains(key)) {
        keys.push_back(key);
        break;
      }
    }
  }
  for (const nlohmann::json* object : objects) {
    for (const auto& [key, value] : object->items()) {
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
  }
  return keys;
}

}  // namespace

std::string json_text(const nlohmann::json& value, const std::string& key) {
  if (value.is_null()) return "";
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "yes" : "no";
  if (value.is_number()) {
    const double v = value.get<double>();
    if (!std::isfinite(v)) return "";
    // Tested before the small-figure case below, so a rate of 0.012 reads "1.2 %" and not "0.012".
    // Whole-number rates are scaled too: 1 reads "100.0 %".
    if (is_rate_key(key)) return fixed_text(v * 100, 1, " %");
    if (value.is_number_float()) {
      // A small figure that would read 0.0 (the wall time of a short headless run) keeps two
      // significant digits instead.
      if (v != 0 && std::fabs(v) < 0.05) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2g", v);
        return text;
      }
      return fixed_text(v, 1);
    }
    return value.dump();
  }
  if (value.is_array()) return std::to_string(value.size()) + " items";
  return std::to_string(value.size()) + " keys";
}

namespace {

// Nested keys that have a meaningful order of their own (percentiles before the largest);
// any other key follows as it comes.
const std::vector<std::string> kNestedOrder = {"p50", "p95", "p99", "max"};

}  // namespace

std::string value_html(const nlohmann::json& value, const std::string& key) {
  if (value.is_object()) return value.empty() ? std::string() : key_value_table(value, kNestedOrder);
  if (!value.is_array()) return html_escape(json_text(value, key));
  // An empty array has to leave here: both flags below would stay true, and rows_table() would
  // print "(none)" in the cell.
  if (value.empty()) return std::string();
  bool objects = true, scalars = true;
  for (const auto& item : value) {
    objects = objects && item.is_object();
    scalars = scalars && !item.is_object() && !item.is_array();
  }
  if (objects) return rows_table(value);
  if (scalars) {
    std::string list;
    // Passing the array's key on makes the items of a rate list print as percentages. The joined
    // list is escaped as a whole afterwards.
    for (const auto& item : value) list += (list.empty() ? "" : ", ") + json_text(item, key);
    return html_escape(list);
  }
  // Arrays of arrays and mixed arrays end here, so a series of [time, value] pairs shows only its
  // length.
  return html_escape(std::to_string(value.size()) + " points");
}

std::string key_value_table(const nlohmann::json& object, const std::vector<std::string>& order) {
  if (!object.is_object()) return paragraph(json_text(object));
  std::string out = "<table>\n";
  for (const std::string& key : ordered_keys({&object}, order)) {
    // Indexing a const object needs an existing key, which holds because the keys were collected
    // from this same object.
    out += "<tr><th>" + html_escape(key) + "</th><td>" + value_html(object[key], key) + "</td></tr>\n";
  }
  return out + "</table>";
}

std::string rows_table(const nlohmann::json& rows, const std::vector<std::string>& columns) {
  if (!rows.is_array() || rows.empty()) return paragraph("(none)");
  std::vector<const nlohmann::json*> objects;
  for (const auto& row : rows) {
    // Rows that are not objects are dropped. The pointers refer into the caller's array, which
    // must stay unchanged while the table is built.
    if (row.is_object()) objects.push_back(&row);
  }
  const std::vector<std::string> keys = ordered_keys(objects, columns);
  std::string out = "<table>\n<tr>";
  for (const std::string& key : keys) out += "<th>" + html_escape(key) + "</th>";
  out += "</tr>\n";
  for (const nlohmann::json* row : objects) {
    out += "<tr>";
    for (const std::string& key : keys) {
      // Rows may lack some columns. The check gives those an empty cell and keeps the const lookup
      // from running on a missing key, which is undefined behaviour.
      out += "<td>" + (row->contains(key) ? value_html((*row)[key], key) : std::string()) + "</td>";
    }
    out += "</tr>\n";
  }
  return out + "</table>";
}

std::string paragraph(const std::string& text) { return "<p>" + html_escape(text) + "</p>"; }

}  // namespace fps::app
