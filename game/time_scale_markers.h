#pragma once
// Scene markers that make their scene run: each sets the time scale to 1 when started.

#include "platform/engine.h"

namespace fps {

class sss : public Component {
 protected:
  void on_started() override;
};

class tst : public Component {
 protected:
  void on_started() override;
};

}  // namespace fps
