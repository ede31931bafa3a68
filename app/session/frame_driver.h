#pragma once
// What drives a session's frames when it is not headless: something that, around each
// runtime frame, takes a person's input and shows the result (the desktop window). Headless
// sessions have none and step a fixed 1/60 s.

#include <string>

#include "platform/input.h"
#include "platform/result.h"

namespace fps {
class Runtime;
}

namespace fps::app {

class FrameDriver {
 public:
  virtual ~FrameDriver() = default;
  // Before a frame of `runtime`: takes the input queued since the last one; returns the real seconds
  // the frame covers (the runtime clamps them to its max step).
  virtual double begin_frame(Runtime& runtime) = 0;
  // After a frame: shows it.
  virtual void end_frame(Runtime& runtime) = 0;
  // The person closed the window: the session ends.
  virtual bool closed() const = 0;
  // Saves what is on screen as a PNG file.
  virtual Status screenshot(Runtime& runtime, const std::string& path) = 0;
  // A left click at a point in reference units (1280 x 720 from the bottom left), and a
  // key press by name, through the same event path a person's input takes; both are
  // taken at the start of the next frame. push_key is false for an unknown key name.
  virtual void push_click(float x, float y) = 0;
  virtual bool push_key(const std::string& name) = 0;
  // A touch screen's finger event at a point in reference units, through the same path.
  virtual void push_touch(TouchEvent::Phase phase, int id, float x, float y) = 0;

  // What the last frame's showing cost (for benchmarks): this thread's CPU seconds
  // submitting the 3D scene and the UI over it, and the wall seconds of the present.
  struct Cost {
    double scene_cpu = 0;
    double overlay_cpu = 0;
    double present = 0;
  };
  virtual Cost last_cost() const { return {}; }
};

}  // namespace fps::app
