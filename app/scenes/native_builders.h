#pragma once
// The Audience Network's native ads in the game's scenes: the native ad panel a menu screen
// carries (with its two fallback objects), the native banner strip, and the StartApp banner
// screen.

#include <string>

#include "adapters/native_ad_panel.h"
#include "adapters/native_banner_panel.h"
#include "app/scenes/scene_list.h"
#include "platform/engine.h"
#include "platform/math.h"

namespace fps::app {

// A native ad panel for `place` (360 x 300) at `position` inside `parent`: the title, the
// sponsored label, the icon, the AdChoices mark, the media, the social context, the body and
// the call-to-action button. Its fallback objects sit beside it on the same screen, hidden:
// "<name>AdFrame" (Adicon), the frame of the AdMob rectangle in the bottom-left corner where
// that rectangle shows, and "<name>NativeBanner" (NativeBaner), a native banner strip along
// the bottom. The panel asks for its ad each time its screen is shown.
Ref<AdsFBNativeADs> make_native_panel(const Ref<SceneObject>& parent, const std::string& name, NAd_Placement place,
                                      Vec2 position);

// A native banner strip (600 x 70) at `position` inside `parent`: title, sponsored label,
// icon, AdChoices and the call-to-action button. It asks for its ad each time it is shown.
Ref<AdsFBNativeBanner> make_native_banner(const Ref<SceneObject>& parent, const std::string& name, Vec2 position);

// "StartAppBanners": two StartApp banners and the full-width Back button to the menu.
SceneEntry start_app_banners_scene();

}  // namespace fps::app
