#pragma once
// What the mediation layer asks of a network adapter, one interface per role, and the slots,
// by keyword, where adapters that implement a role register themselves. The controller's
// walk and Adscaller's banner hand-over reach every network through these, AdMob included:
// an adapter added later implements its roles, sets its slots when it is created, and the
// walk picks it up under its keyword without a change here.
//
//   class UnityAdsEventHandler : public Component, public InterstitialRole, public VideoRole {
//     void on_created() override {
//       instance = self<UnityAdsEventHandler>();
//       NetworkRoles::interstitial->set("unityad", self<UnityAdsEventHandler>());
//       NetworkRoles::video->set("unityad", self<UnityAdsEventHandler>());
//     }
//   };
//
// A slot holds a Ref, so it reads as empty once its adapter is destroyed. A keyword of the
// keyword table whose slot is empty answers "not ready", requests nothing and logs one line
// naming the keyword; any other text with an empty slot is passed over in silence.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/process_static.h"

namespace fps {

// A network's interstitial: asked whether one is ready, told to show it or to load one.
// Each answers or returns at once; outcomes only change later readiness answers.
class InterstitialRole {
 public:
  virtual ~InterstitialRole() = default;
  virtual bool interstitial_ready() = 0;  // from what the adapter (or its network) holds now
  virtual void show_interstitial() = 0;   // starts the ad; the controller does not wait for it
  virtual void load_interstitial() = 0;   // for a later walk; a network that fetches its own
                                          // ads does nothing here
};

// A network's rewarded video, the same three questions.
class VideoRole {
 public:
  virtual ~VideoRole() = default;
  virtual bool video_ready() = 0;
  virtual void show_video() = 0;
  virtual void load_video() = 0;
};

// A network's banner at the top of the screen, as the banner hand-over switches it.
class BannerRole {
 public:
  virtual ~BannerRole() = default;
  virtual bool banner_available() = 0;  // a banner has loaded and not failed since
  virtual void show_banner() = 0;       // puts the banner on the screen (or asks for one)
  virtual void hide_banner() = 0;       // takes it off the screen
  virtual void load_banner() = 0;       // asks the network for a banner
};

// StartApp as the fallback of exhausted walks: its interstitial plus the two extra members
// the fallback uses.
class StartAppFallbackRole : public InterstitialRole {
 public:
  virtual void set_count_InterestAttempt(int count) = 0;  // renews StartApp's own retries
  virtual void request_rewardvideo() = 0;                 // a load after an exhausted video walk
};

// The slots of one role, one per keyword. Registering again under a keyword replaces the
// adapter in its slot.
template <class Role>
class RoleSlots {
 public:
  void set(std::string_view keyword, Ref<Role> adapter) {
    for (auto& [key, slot] : slots_) {
      if (key == keyword) {
        slot = std::move(adapter);
        return;
      }
    }
    slots_.emplace_back(std::string(keyword), std::move(adapter));
  }
  // The adapter in the keyword's slot; nullptr when none registered or it is gone.
  Role* find(std::string_view keyword) const {
    for (const auto& [key, slot] : slots_) {
      if (key == keyword) return slot.get();
    }
    return nullptr;
  }

 private:
  std::vector<std::pair<std::string, Ref<Role>>> slots_;
};

struct NetworkRoles {
  static inline ProcessStatic<RoleSlots<InterstitialRole>> interstitial;
  static inline ProcessStatic<RoleSlots<VideoRole>> video;
  static inline ProcessStatic<RoleSlots<BannerRole>> banner;        // "fb", "applovin", "irns"
  static inline ProcessStatic<Ref<StartAppFallbackRole>> startapp;  // also StartApp's "startapp" interstitial
};

}  // namespace fps
