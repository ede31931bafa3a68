/*
 * Advances the fill each frame, then derives both labels from the value read back, which the image
 * has clamped to 1.
 */
#include "game/loading_text.h"

#include <string>

#include "platform/time.h"

namespace fps {

void loadingtext::on_started() {
  LoadingIndicator::on_started();
  if (image_) image_->set_fill_amount(0);
}

void loadingtext::on_frame() {
  if (!image_) return;
  // Exact equality works because the clamp stores 1 itself; the full bar stays visible until this
  // next frame.
  if (image_->fill_amount() == 1.0f) {
    image_->set_fill_amount(0);
    if (text) text->text = "0%";
    return;
  }
  image_->set_fill_amount(image_->fill_amount() + speed * delta_time());
  // Whole percents leave no gap between the ranges below: 0.335 gives 33, still "Loading".
  const int percent = static_cast<int>(image_->fill_amount() * 100);  // truncated, 0..100
  if (textNormal) {
    if (percent >= 1 && percent <= 33) {
      textNormal->text = "Loading";
    } else if (percent >= 34 && percent <= 67) {
      textNormal->text = "Loading...";
    } else if (percent >= 68) {
      textNormal->text = "Please wait...";
    }
    // At 0% the status word stays as it was.
  }
  if (text) text->text = std::to_string(percent) + "%";
}

}  // namespace fps
