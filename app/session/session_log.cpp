/*
 * Moves captured diagnostic lines to the output stream, giving a whole batch one shared time stamp
 * and passing each line on to an optional observer.
 */
#include "app/session/session_log.h"

#include <cstdio>

#include "runtime/log_capture.h"

namespace fps::app {

std::string clock_stamp(double real_seconds) {
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "[%.3f] ", real_seconds);
  return stamp;
}

void SessionLog::drain(LogCapture& capture, double real_seconds) {
  if (capture.lines().empty()) return;
  const std::string stamp = clock_stamp(real_seconds);
  for (const std::string& line : capture.lines()) {
    std::string shown = stamp;
    shown.reserve(stamp.size() + line.size() + 1);
    for (char c : line) {
      if (c == '\n') {
        shown += "\\n";
      } else {
        shown += c;
      }
    }
    shown += '\n';
    *out_ << shown;
    ++lines_;
    if (observer_) observer_(real_seconds, line);
  }
  out_->flush();
  // Without this the next call would write the same lines again.
  capture.clear();
}

}  // namespace fps::app
