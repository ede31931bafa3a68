#pragma once
// The session log: every diagnostic line of the run, stamped with the runtime's real clock
// as "[S.SSS] " (seconds, three decimals). Nothing else goes into it, so two runs with the
// same seed, script and data folder write the same bytes.

#include <functional>
#include <ostream>
#include <string>

namespace fps {
class LogCapture;
}

namespace fps::app {

// "[12.345] " for 12.345 s.
std::string clock_stamp(double real_seconds);

class SessionLog {
 public:
  explicit SessionLog(std::ostream& out) : out_(&out) {}

  // Writes the lines the capture gathered since the last call, stamped with `real_seconds`,
  // and empties it. A line break inside a line is written as "\n" so that one event stays
  // one line.
  void drain(LogCapture& capture, double real_seconds);
  long lines_written() const { return lines_; }
  // Hears every line as written (its clock and its text, without the stamp).
  void set_line_observer(std::function<void(double, const std::string&)> observer) { observer_ = std::move(observer); }

 private:
  std::ostream* out_;
  std::function<void(double, const std::string&)> observer_;
  long lines_ = 0;
};

}  // namespace fps::app
