#pragma once
// The capture behind fps::log: every line the running runtime logged, for tests and
// the headless session log.

#include <string>
#include <vector>

namespace fps {

class LogCapture {
 public:
  void add(std::string line) { lines_.push_back(std::move(line)); }
  const std::vector<std::string>& lines() const { return lines_; }
  void clear() { lines_.clear(); }
  // Whether some line equals `line` exactly.
  bool contains(const std::string& line) const;
  // How many lines equal `line` exactly.
  int count(const std::string& line) const;

 private:
  std::vector<std::string> lines_;
};

// Installs the capture that fps::log appends to on this thread (nullptr: none).
// The runtime installs its own while it is the running one.
void set_log_capture(LogCapture* capture);
// When false, fps::log stops echoing to stderr (quiet tests); true by default.
void set_log_echo(bool echo);

}  // namespace fps
