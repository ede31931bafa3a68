#pragma once
// What the simulated ad networks put on screen, drawn over the game: banners (and the
// medium rectangle) at their positions with their network's name, and the full-screen ad
// on top of the exchange's screen stack as a card naming its network and format, with a
// close button and, for a rewarded video, the countdown to the reward. Native ads are the
// game's own widgets and are drawn with the UI.
//
// While a full-screen ad is on screen it takes every click and key: the close button (or
// Escape, the phone's back key) closes the top ad through the exchange (a rewarded video
// closed before its countdown ends counts as skipped), anywhere else on the card is a click
// on the ad.

#include <optional>

#include "platform/math.h"
#include "platform/ui.h"
#include "render/ad_layout.h"
#include "render/quad_painter.h"
#include "render/text_cache.h"

namespace fps {
class SimAdExchange;
struct BannerAd;
}  // namespace fps

namespace fps::render {

// Seconds a rewarded video runs before its reward when its network closes nothing by
// itself (an ad duration of 0).
inline constexpr double kRewardCountdown = 5;

class AdOverlay {
 public:
  AdOverlay(QuadPainter& painter, TextCache& texts) : painter_(&painter), texts_(&texts) {}

  void draw(SimAdExchange& exchange, double real_time, int width, int height);
  // A click at a point in canvas units. Returns whether the ads took it (a full-screen ad
  // is up).
  bool click(SimAdExchange& exchange, double real_time, Vec2 reference_point);
  // Closes the top full-screen ad as its close button does; false when none is up.
  static bool close_top(SimAdExchange& exchange, double real_time);
  // Whether a full-screen ad is on screen (the game beneath takes no input then).
  static bool covering(const SimAdExchange& exchange);

 private:
  QuadPainter* painter_;
  TextCache* texts_;
};

}  // namespace fps::render
