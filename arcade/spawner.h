#pragma once
// The arcade's spawner: releases a planet at its own position at an interval that shrinks
// with every release, down to about minTime.

#include "platform/engine.h"

namespace fps {

class Spawner : public Component {
 public:
  Template Planets;             // the planet to release
  float timebtwspawn = 0;       // seconds until the next release; 0: the first frame releases
  float startTimebtwspawn = 0;  // seconds, the interval in use
  float decreaseTime = 0;       // seconds taken off the interval after each release
  float minTime = 0.65f;        // seconds; the interval stops shrinking once at or below it

 protected:
  void on_frame() override;
};

}  // namespace fps
