#pragma once
// MainAdsManagerController: decides which ad network fills a full-screen slot. A placement
// hands it an order number; it walks that number's network keywords in the ad order table
// and asks each network's adapter in turn: the first ready one shows, every one found not
// ready is asked to load for a later walk. An exhausted interstitial walk falls back to a
// rotation between the house full-screen card and StartApp. Rewarded videos walk order
// number 3. Adapters report earned videos through give_Reward(), which raises videocomplete.
//
// A singleton on the ads object, kept across scene loads. Every network, AdMob included, is
// reached through its keyword's slots in mediation/network_roles.h.

#include <string>

#include "mediation/reward_event.h"
#include "platform/engine.h"
#include "platform/process_static.h"

namespace fps {

class MainAdsManagerController : public Component {
 public:
  static inline ProcessStatic<Ref<MainAdsManagerController>> instance;  // set at start
  // The reward event: raised with no sender and no arguments when a video was earned.
  static inline ProcessStatic<RewardEvent> videocomplete;

  // The house full-screen card's scene, loaded on top of the current one.
  static constexpr const char* kHouseAdScene = "FullScrenInstertitial";

  int count_Adnetwork = 0;  // fallback step: 0 house ad next, 1 StartApp next, 2 rotation done
  int count_attempts = 0;   // fallback attempts that found nothing since the last reset
  int total_attempt = 2;    // the attempt limit

  // --- the walks
  void show_AD_Inster_NOW(int AdOrder);
  void show_AD_Video();

  // --- the reward
  void give_Reward();
  // Empties videocomplete's subscriber list (needs no instance).
  static void removeall_rewardevent();

  // --- internals, public so that their steps can be driven and read one by one
  std::string get_NetworkName(int adorder, int tempadordernumber) const;
  bool show_AD_NetworkInster(const std::string& networkname);
  bool show_AD_NetworkVideo(const std::string& networkname);
  bool show_My_Inster();
  void last_insterAd(int adorder);  // the argument is not used
  void totalAddnetwork_traverse();

 protected:
  void on_started() override;  // count_attempts to 0, the singleton, kept across loads

 private:
  // Whether the house card may show: configuration parsed, a full-screen image cached, and
  // no card up or asked for in this frame (a second copy would sit on the first).
  bool house_ad_available() const;
  // Takes the banners down and loads the house card's scene when it is available.
  void open_house_ad();

  long house_ad_requested_frame_ = -1;  // frame of the last house-card load request
};

}  // namespace fps
