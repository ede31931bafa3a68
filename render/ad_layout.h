#pragma once
// Where the simulated ad networks' pictures sit on screen, in canvas units of the running
// runtime: pure geometry, no drawing, so the headless session's UI probe lists the same
// places the window draws (render/ad_overlay.h) without the window's libraries.

#include "platform/ui.h"

namespace fps {
struct BannerAd;
}  // namespace fps

namespace fps::render {

// Where a banner of this position and style sits, in canvas units of the running runtime:
// at its edge of the safe area (the networks keep their banners clear of a notch).
UiRect banner_rect(const BannerAd& banner);
// The full-screen card and its close button, in canvas units, in the middle of the screen.
UiRect ad_card_rect();
UiRect ad_close_rect();
// Where the frame-rate counter sits, in canvas units: near the top-right corner of the
// safe area, left of the corner buttons and right of the top banner.
UiRect fps_counter_rect();

}  // namespace fps::render
