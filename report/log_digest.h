#pragma once
// The errors and warnings of a session log, for the report: every distinct line of either
// kind once, with how often it came and when first.
//
// The log is free text, so the kind is read from words in the line (case-insensitive):
//   error    "error", "could not", "cannot", "not find", "filenotfound", "is null", and every
//            line starting "Configuration document " (a document the chain could not use)
//   warning  "fail" (failed, failure), "no fill", "refused", "script: no "
// An error word wins over a warning word. SDK lines ("sdk ...") are the exchange's own
// record of each call and are counted in the "ads" section instead.

#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace fps::app {

enum class LogKind { Info, Warning, Error };
LogKind classify_log_line(const std::string& line);

class LogDigest {
 public:
  void add(double real_seconds, const std::string& line);
  // {"errors": N, "warnings": N, "error_lines": [{"text", "count", "first"}], "warning_lines": [...]}
  // Lines are listed in the order they first came; at most kListed of each kind.
  nlohmann::json section() const;

  static constexpr std::size_t kListed = 100;

 private:
  struct Seen {
    int count = 0;
    double first = 0;
    long order = 0;
  };
  std::map<std::string, Seen> errors_, warnings_;
  int error_count_ = 0, warning_count_ = 0;
  long next_ = 0;
};

}  // namespace fps::app
