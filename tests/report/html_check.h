#pragma once
// Checks of the HTML pages the reports write, shared by the app and end-to-end tests: the
// tags nest and close, there is no script, and nothing is loaded from anywhere else.

#include <algorithm>
#include <string>
#include <vector>

namespace fps::testing {

// Empty when every tag closes in order (void elements and "/>" aside); else what is wrong.
inline std::string html_nesting_error(const std::string& html) {
  static const std::vector<std::string> kVoid = {"meta", "br", "hr", "img", "link", "input"};
  std::vector<std::string> open;
  std::size_t at = 0;
  while ((at = html.find('<', at)) != std::string::npos) {
    const std::size_t end = html.find('>', at);
    if (end == std::string::npos) return "a tag is not closed at " + std::to_string(at);
    std::string tag = html.substr(at + 1, end - at - 1);
    at = end + 1;
    if (tag.starts_with("!")) continue;  // <!DOCTYPE html>
    if (tag.find('<') != std::string::npos) return "a '<' inside the tag <" + tag + ">";
    const bool closing = tag.starts_with("/");
    const bool self_closing = tag.ends_with("/");
    std::string name = tag.substr(closing ? 1 : 0);
    name = name.substr(0, name.find_first_of(" \t\n/"));
    if (name.empty()) return "an empty tag <" + tag + ">";
    if (self_closing || (!closing && std::find(kVoid.begin(), kVoid.end(), name) != kVoid.end())) continue;
    if (!closing) {
      open.push_back(name);
    } else if (open.empty() || open.back() != name) {
      return "</" + name + "> closes " + (open.empty() ? std::string("nothing") : "<" + open.back() + ">");
    } else {
      open.pop_back();
    }
  }
  if (!open.empty()) return "<" + open.back() + "> is never closed";
  return {};
}

// Empty when the page has no script and names no outside resource; else what it found.
inline std::string html_outside_reference(const std::string& html) {
  for (const char* bad : {"<script", "src=", "href=", "url(", "@import", "<link", "<iframe", "<object", "<embed"}) {
    if (html.find(bad) != std::string::npos) return bad;
  }
  return {};
}

}  // namespace fps::testing
