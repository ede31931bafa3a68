#pragma once
// One self-contained HTML page (inline style, inline SVG; no script, no external resource)
// built section by section, and tables of JSON values for it.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fps::app {

class HtmlPage {
 public:
  explicit HtmlPage(std::string title);
  // <section id="id"><h2>heading</h2> ... </section>; `body` is HTML.
  void add_section(const std::string& id, const std::string& heading, const std::string& body);
  std::string html() const;

 private:
  std::string title_;
  std::string sections_;
};

// A JSON value as cell text, rounded by what its key names: a rate ("fill_rate", "..._rate")
// as a percentage with one decimal, other fractional numbers (seconds, milliseconds, speeds)
// to one decimal (one that would read 0.0 to two significant digits), whole numbers as they
// are, true and false as "yes" and "no", null as "".
// Objects and arrays are not text: see value_html().
std::string json_text(const nlohmann::json& value, const std::string& key = {});
// A value as cell content: a scalar as json_text(), an object as a table of its keys (p50,
// p95, p99 and max in that order), an array of objects as a table of rows, an array of
// scalars as a list, an array of pairs (a plotted series) as its length. Never raw JSON.
std::string value_html(const nlohmann::json& value, const std::string& key = {});
// Two columns, one row per key of `object`: the keys of `order` first in that order, then the
// others as they come.
std::string key_value_table(const nlohmann::json& object, const std::vector<std::string>& order = {});
// A row per element of an array of objects: the columns of `columns` first in that order,
// then any other key in first-seen order.
std::string rows_table(const nlohmann::json& rows, const std::vector<std::string>& columns = {});
// "<p>text</p>", escaped.
std::string paragraph(const std::string& text);

}  // namespace fps::app
