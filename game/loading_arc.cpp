#include "game/loading_arc.h"

#include "platform/time.h"

namespace fps {

void Loading::on_started() {
  LoadingIndicator::on_started();
  up = true;
}

void Loading::on_frame() {
  transform().rotate({0, 0, rotateSpeed * delta_time()});
  if (!image_) return;
  // Amounts per frame, not per second: the arc's pace follows the frame rate.
  float fill = image_->fill_amount();
  if (fill < 0.3f && up) {
    image_->set_fill_amount(fill + openSpeed);
  } else if (fill >= 0.3f && up) {
    up = false;
  } else if (!up && fill >= 0.02f) {
    image_->set_fill_amount(fill - closeSpeed);
  } else if (!up && fill < 0.02f) {
    up = true;
  }
}

}  // namespace fps
