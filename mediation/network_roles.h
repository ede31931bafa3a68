#pragma once
// What the mediation controller asks of a network adapter, one interface per role, and the
// slots where adapters that implement a role register themselves. The controller's walk
// reaches every network through these: an adapter added later implements its roles, sets
// its slot when it is created, and the walk picks it up without a change.
//
//   class UnityAdsEventHandler : public Component, public InterstitialRole, public VideoRole {
//     void on_created() override {
//       instance = self<UnityAdsEventHandler>();
//       NetworkRoles::unityad_interstitial = self<UnityAdsEventHandler>();
//       NetworkRoles::unityad_video = self<UnityAdsEventHandler>();
//     }
//   };
//
// A slot is a Ref, so it reads as empty once its adapter is destroyed. An empty slot answers
// "not ready", requests nothing and logs one line naming the keyword.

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
  virtual void load_interstitial() = 0;   // for a later walk; never called for "unityad"
};

// A network's rewarded video, the same three questions.
class VideoRole {
 public:
  virtual ~VideoRole() = default;
  virtual bool video_ready() = 0;
  virtual void show_video() = 0;
  virtual void load_video() = 0;  // never called for "unityad"
};

// StartApp as the fallback of exhausted walks: its interstitial plus the two extra members
// the fallback uses.
class StartAppFallbackRole : public InterstitialRole {
 public:
  virtual void set_count_InterestAttempt(int count) = 0;  // renews StartApp's own retries
  virtual void request_rewardvideo() = 0;                 // a load after an exhausted video walk
};

// The slots of the adapters that are reached through this seam. AdMob (Adscaller), AppLovin
// and ironSource are called through their own singletons instead.
struct NetworkRoles {
  static inline ProcessStatic<Ref<InterstitialRole>> fb_interstitial;        // FBEventHandler
  static inline ProcessStatic<Ref<InterstitialRole>> unityad_interstitial;   // UnityAdsEventHandler
  static inline ProcessStatic<Ref<VideoRole>> unityad_video;
  static inline ProcessStatic<Ref<InterstitialRole>> adcolony_interstitial;  // AdColonyAdsEventHandler
  static inline ProcessStatic<Ref<VideoRole>> adcolony_video;
  static inline ProcessStatic<Ref<InterstitialRole>> cb_interstitial;        // AdsChartboostController
  static inline ProcessStatic<Ref<VideoRole>> cb_video;
  static inline ProcessStatic<Ref<StartAppFallbackRole>> startapp;           // StartAppEventHandler
};

}  // namespace fps
