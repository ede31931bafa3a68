#pragma once
// FB_BannerEventHandler: the Audience Network banner at the top of the screen, the first
// choice of the banner hand-over. When it fails, or has no placement id, it hands the slot
// to the AdMob banner of Adscaller; when it loads it hides the AdMob and AppLovin banners and
// takes the slot. It sits on the ads object and lives as long as the process.

#include <memory>

#include "mediation/network_roles.h"
#include "platform/ads/audience_network_banner.h"
#include "platform/engine.h"
#include "platform/process_static.h"

namespace fps {

class FB_BannerEventHandler : public Component, public BannerRole {
 public:
  static inline ProcessStatic<Ref<FB_BannerEventHandler>> instance;  // the latest one created

  bool is_baner_on = false;                          // a banner has loaded and is on screen
  std::unique_ptr<audience_network::AdView> adView;  // the current banner view, if any

  // Replaces the banner view with a new one and loads it; without a placement id the slot
  // goes to AdMob at once.
  void load_Banner();
  // Takes the banner off the screen (disposing its view) when one is on.
  void ondestroy_Banner();
  // The hand-over to AdMob: the flag goes down and Adscaller asks for its banner.
  void on_failbanner();

  // --- the banner hand-over's role ("fb"): the banner shows itself when it loads, so showing
  // one that is off asks for a new one, and hiding it disposes of its view.
  bool banner_available() override { return is_baner_on; }
  void show_banner() override {
    if (!is_baner_on) load_Banner();
  }
  void hide_banner() override { ondestroy_Banner(); }
  void load_banner() override { load_Banner(); }

 protected:
  void on_created() override;    // singleton and banner slot, kept across loads; the banner starts off
  void on_destroyed() override;  // the view goes with the component
};

}  // namespace fps
