#pragma once
// Base of the loading indicators: each animates the UI image on its own object, fetched
// (with the rectangle transform) when the indicator starts. Without an image the fill-based
// indicators leave the fill alone; rotation works on the object's transform either way.

#include "platform/engine.h"
#include "platform/ui.h"

namespace fps {

class LoadingIndicator : public Component {
 protected:
  void on_started() override;

  Ref<RectTransform> rect_;
  Ref<Image> image_;
};

}  // namespace fps
