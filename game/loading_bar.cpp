#include "game/loading_bar.h"

#include "platform/time.h"

namespace fps {

void loadingbar::on_started() {
  LoadingIndicator::on_started();
  if (image_) image_->set_fill_amount(0);
}

void loadingbar::on_frame() {
  if (!image_) return;
  // The image clamps the fill to 1, so a full bar shows for one frame and then restarts.
  float fill = image_->fill_amount();
  image_->set_fill_amount(fill == 1.0f ? 0.0f : fill + speed * delta_time());
}

}  // namespace fps
