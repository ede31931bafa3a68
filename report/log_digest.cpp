/*
 * Sorts log lines into errors, warnings and the rest by the words in them, and counts repeats.
 * add() classifies a line and files it in the map of its kind; section() turns both maps into JSON
 * without changing them. The two kinds share one running number that records the order of first
 * arrival.
 */
#include "report/log_digest.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace fps::app {
namespace {

std::string lower(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool contains_any(const std::string& text, std::initializer_list<const char*> words) {
  return std::any_of(words.begin(), words.end(), [&text](const char* w) { return text.find(w) != std::string::npos; });
}

}  // namespace

// The "sdk " test sees the line as given, before lowercasing, so it is case-sensitive. "Load
// failed: error 3" has words of both kinds and is an Error because that list is tried first.
LogKind classify_log_line(const std::string& line) {
  if (line.starts_with("sdk ")) return LogKind::Info;
  const std::string text = lower(line);
  // Every "Configuration document <source> ..." line is a document the chain could not use.
  if (text.starts_with("configuration document ")) return LogKind::Error;
  if (contains_any(text, {"error", "could not", "cannot", "not find", "filenotfound", "is null"}))
    return LogKind::Error;
  if (contains_any(text, {"fail", "no fill", "refused", "script: no "})) return LogKind::Warning;
  return LogKind::Info;
}

void LogDigest::add(double real_seconds, const std::string& line) {
  const LogKind kind = classify_log_line(line);
  if (kind == LogKind::Info) return;
  auto& seen = kind == LogKind::Error ? errors_ : warnings_;
  ++(kind == LogKind::Error ? error_count_ : warning_count_);
  // try_emplace leaves a known line's entry alone, so its time and order stay those of the first
  // arrival.
  auto [it, added] = seen.try_emplace(line);
  if (added) {
    it->second.first = real_seconds;
    it->second.order = next_++;
  }
  ++it->second.count;
}

nlohmann::json LogDigest::section() const {
  auto listed = [](const std::map<std::string, Seen>& seen) {
    std::vector<std::pair<const std::string*, const Seen*>> lines;
    for (const auto& [text, s] : seen) lines.emplace_back(&text, &s);
    // The map is sorted by text, so arrival order must be restored before the cut to kListed.
    std::sort(lines.begin(), lines.end(),
              [](const auto& a, const auto& b) { return a.second->order < b.second->order; });
    if (lines.size() > kListed) lines.resize(kListed);
    nlohmann::json out = nlohmann::json::array();
    for (const auto& [text, s] : lines) out.push_back({{"text", *text}, {"count", s->count}, {"first", s->first}});
    return out;
  };
  // The totals include repeats: one line logged 3 times adds 3 here but is listed once.
  return {{"errors", error_count_},
          {"warnings", warning_count_},
          {"error_lines", listed(errors_)},
          {"warning_lines", listed(warnings_)}};
}

}  // namespace fps::app
