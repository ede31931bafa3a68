#pragma once
// One self-contained HTML page (inline style, inline SVG; no script, no external resource)
// built section by section, and tables of JSON values for it.

#include <string>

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

// A JSON scalar as text ("" for null, numbers with up to 3 decimals).
std::string json_text(const nlohmann::json& value);
// Two columns: each key of an object of scalars (objects and arrays inside are written as JSON).
std::string key_value_table(const nlohmann::json& object);
// A row per element of an array of objects; the columns are the keys in first-seen order.
std::string rows_table(const nlohmann::json& rows);
// "<p>text</p>", escaped.
std::string paragraph(const std::string& text);

}  // namespace fps::app
