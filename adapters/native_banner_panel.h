#pragma once
// AdsFBNativeBanner: a slim hand-laid strip filled with an Audience Network native banner
// ad each time it is enabled (advertiser name, sponsored label, icon, AdChoices, call to
// action). Three tiers of placement ids are tried in turn; when all three fail the strip
// stays invisible. No screen placement, no switch, no fallback. The object carrying it also
// carries an Image, the strip's background.

#include <memory>
#include <string>

#include "platform/ads/audience_network_native.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace fps {

class AdsFBNativeBanner : public Component {
 public:
  std::unique_ptr<audience_network::NativeBannerAd> nativeBannerAd;  // the ad requested or shown
  Ref<Text> advertiserName;
  Ref<Text> sponsored;
  Ref<SceneObject> iconImage;      // where the network draws the icon (an AdIconView on it)
  Ref<Button> callToActionButton;  // its first text element gets the call to action
  Ref<audience_network::AdChoices> adChoices;
  bool firstIDcheck = false;   // the first-tier id has failed during this enable
  bool secondIDcheck = false;  // the second-tier id has failed during this enable
  bool dispose_check = false;  // the current ad was shown and must be disposed before it is dropped

  // FB_BannerNativeId, then FB_2BannerNativeId, then FB_3BannerNativeId as tiers fail;
  // empty without a configuration store.
  std::string get_fbid() const;
  // Drops the previous ad (disposing it if it was shown) and asks for one for get_fbid();
  // an empty id is not asked for: its tier counts as failed at once (one line).
  void LoadAd();
  // Hide / show the ad's parts and set the background.
  void off_nativeobj();
  void on_nativeobj();

 protected:
  void on_enabled() override;    // hidden, back to the first tier, ask
  void on_frame() override;      // asks once the first document is applied, if it waited for it
  void on_disabled() override;   // a shown ad is disposed; the parts stay until the next enable
  void on_destroyed() override;  // the same disposal

 private:
  bool waiting_for_document_ = false;  // enabled before any document was applied
  void dispose_shown();
  // The four parts, in their order: title, sponsored label, icon, button.
  void show_parts(bool shown);
  void handle_loaded();
  void handle_failed();
};

}  // namespace fps
