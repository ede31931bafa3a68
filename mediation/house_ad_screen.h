#pragma once
// Whether the house full-screen card covers the screen. The card raises the flag while it is
// up and lowers it when it closes or goes with its scene. Banners that finish loading
// meanwhile stay off the screen; the card's closing asks for the banner again.

#include "platform/process_static.h"

namespace fps {

struct HouseAdScreen {
  static inline ProcessStatic<bool> covering{false};
};

// The question the banner adapters ask before a banner goes on the screen.
inline bool house_ad_covering() { return HouseAdScreen::covering.get(); }

}  // namespace fps
