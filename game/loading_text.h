#pragma once
// A loading bar with a percentage and a status word: "Loading" up to 33%, "Loading..." up to
// 67%, "Please wait..." up to 100%, then "0%" and it starts over.

#include "game/loading_indicator.h"
#include "platform/ui.h"

namespace fps {

class loadingtext : public LoadingIndicator {
 public:
  float speed = 200;     // fill per game second
  Ref<Text> text;        // the percentage, e.g. "42%"
  Ref<Text> textNormal;  // the status word

 protected:
  void on_started() override;  // empty
  void on_frame() override;
};

}  // namespace fps
