#pragma once
// What script commands can do to a running session. The session implements it; tests of
// the commands use a recording fake.

#include <string>

#include "platform/device.h"

namespace fps::app {

class SessionControl {
 public:
  virtual ~SessionControl() = default;

  // Runs `frames` frames of 1/60 s (fewer when the session ends on the way).
  virtual void run_frames(long frames) = 0;
  // Runs frames until `seconds` more of the runtime's real clock have passed.
  virtual void run_seconds(double seconds) = 0;
  // A tap at the centre of the live button named `name`, taken in the next frame, which is
  // run; without such a button it logs "script: no button <name>" and runs nothing.
  virtual void tap_button(const std::string& name) = 0;
  // A release of the back key in the next frame, which is run.
  virtual void press_back() = 0;
  virtual void set_connectivity(NetworkReachability reachability) = 0;
  // One log line per live UI element.
  virtual void dump_ui() = 0;
  // Ends the session as the platform closing the app would.
  virtual void quit() = 0;
};

}  // namespace fps::app
