/*
 * Fetches both components once; overrides call this before using image_.
 */
#include "game/loading_indicator.h"

namespace fps {

void LoadingIndicator::on_started() {
  rect_ = get_component<RectTransform>();
  image_ = get_component<Image>();
}

}  // namespace fps
