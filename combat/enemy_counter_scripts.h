#pragma once
// The container of a level's enemies (its direct children): completes the level every
// frame it is empty. The level manager takes repeated completions without paying twice.

#include "platform/engine.h"

namespace fps {

class EnemyCounterScripts : public Component {
 public:
  int AliveEnemies = 1;  // direct children counted this frame
  bool iscomp = false;   // the level was reported complete

 protected:
  void on_started() override;
  void on_frame() override;
};

}  // namespace fps
