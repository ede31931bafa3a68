#pragma once
// AdsFBNativeADs: a hand-laid panel on a menu screen that fills itself with an Audience
// Network native ad each time the screen is enabled. The placement id depends on the screen
// (nAd_Place) and on how many tiers have failed during this enable; when the screen's switch
// turns native ads off there, or all three tiers fail, the AdMob medium rectangle of Adscaller
// takes the place, with the screen's two optional fallback objects.
//
// Nothing calls the panel from outside: it lives from being enabled, disabled and destroyed
// and from its ad's events. The object carrying it also carries an Image, the panel's
// background.

#include <memory>
#include <string>

#include "platform/ads/audience_network_native.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace fps {

// Which screen a native ad panel belongs to.
enum class NAd_Placement { NativeMain = 0, Loading = 1, Pause = 2, Success = 3, Fail = 4, Exit = 5 };

class AdsFBNativeADs : public Component {
 public:
  std::unique_ptr<audience_network::NativeAd> nativeAd;  // the ad requested or shown, if any
  Ref<Text> advertiserName;                              // the ad's title line
  Ref<Text> socialContext;
  Ref<Text> body;
  Ref<Text> sponsored;             // the network's translated "Sponsored"
  Ref<SceneObject> mediaView;      // where the network draws the media (a MediaView on it)
  Ref<SceneObject> iconImage;      // where the network draws the icon (an AdIconView on it)
  Ref<Button> callToActionButton;  // its first text element gets the call to action
  Ref<audience_network::AdChoices> adChoices;
  NAd_Placement nAd_Place = NAd_Placement::NativeMain;
  Ref<SceneObject> Adicon;       // optional: switched on by the rectangle fallback
  Ref<SceneObject> NativeBaner;  // optional: switched on with Adicon, and only if Adicon is set
  bool firstIDcheck = false;     // the first-tier id has failed during this enable
  bool secondIDcheck = false;    // the second-tier id has failed during this enable
  bool dispose_check = false;    // the current ad was shown and must be disposed before it is dropped
  bool check_isActive = false;   // the panel is enabled

  // The placement id of the tier in use; empty without a configuration store or for a
  // placement outside the table.
  std::string get_fbid() const;
  // Drops the previous ad (disposing it if it was shown) and asks for one for get_fbid();
  // an empty id is not asked for: its tier counts as failed at once (one line).
  void LoadAd();
  // The media is in: the panel shows the ad and hides a loaded rectangle.
  void onsucess_Event();
  // The request failed: the next tier, or after the third the rectangle fallback. A panel
  // disabled meanwhile stops here: its screen is gone, so nothing more is asked or shown.
  void onfail_Event();
  // Hide / show the ad's parts and set the background.
  void off_nativeobj();
  void on_nativeobj();

 protected:
  void on_enabled() override;    // hidden, back to the first tier, then ask or fall back
  void on_frame() override;      // asks once the first document is applied, if it waited for it
  void on_disabled() override;   // fallback objects off, a shown ad disposed, rectangle hidden
  void on_destroyed() override;  // rectangle hidden, a shown ad disposed

 private:
  // What an enable does once the store holds a document: ask for an ad or fall back.
  void ask_or_fall_back();
  bool waiting_for_document_ = false;  // enabled before any document was applied
  // The AdMob rectangle: shown when loaded, else asked for and the fallback objects switched on.
  void rectangle_fallback();
  // The placement's switch in the store: on sends the panel to the rectangle.
  bool native_switched_off_here() const;
  // Disposes of the current ad once it was shown.
  void dispose_shown();
  // The six parts, in their order: title, social context, body, media, icon, button.
  void show_parts(bool shown);
  void handle_loaded();
};

}  // namespace fps
