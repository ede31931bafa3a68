#pragma once
// StartAppEventHandler: the StartApp interstitial for the mediation controller ("startapp")
// and the fallback of its exhausted walks, plus the rewarded-video load the exhausted video
// walk asks for. A failed interstitial request is retried at once, at most twice in a row;
// a success, a show or the controller's reset of count_InterestAttempt re-arms the retries.
// No StartApp event rewards the player: videos are loaded without a listener.
//
// The SDK holds listeners weakly, so the ones here live as this component's fields: once it
// is destroyed nothing reaches it. Each interstitial request gets a listener of its own that
// replaces the previous one, so a request superseded by a newer one is heard no more: its
// late failure cannot clear the readiness the newer request set, nor spend a retry.

#include <memory>
#include <utility>

#include "mediation/network_roles.h"
#include "platform/ads/startapp.h"
#include "platform/engine.h"
#include "platform/process_static.h"

namespace fps {

class StartAppEventHandler;

// Hears how one interstitial request ends, and acts on the adapter that made the request.
class AdEventListenerImplementation final : public startapp::AdEventListener {
 public:
  explicit AdEventListenerImplementation(Ref<StartAppEventHandler> owner) : owner_(std::move(owner)) {}
  void onReceiveAd() override;
  void onFailedToReceiveAd() override;

 private:
  Ref<StartAppEventHandler> owner_;  // empty once the adapter is gone: nothing is reached
};

// Hears what happens to a shown interstitial; it only logs.
class AdDisplayListenerImplementation final : public startapp::AdDisplayListener {
 public:
  void adHidden() override;
  void adDisplayed() override;
  void adClicked() override;
};

class StartAppEventHandler : public Component, public StartAppFallbackRole {
 public:
  static inline ProcessStatic<Ref<StartAppEventHandler>> instance;  // the latest one created

  // The listener of the latest interstitial request, and the one of shown interstitials.
  std::shared_ptr<AdEventListenerImplementation> adEventListener;
  std::shared_ptr<AdDisplayListenerImplementation> adDisplayListener;

  bool is_Available_Interest = false;  // an interstitial was received and not shown since
  int count_InterestAttempt = 0;       // retries since the last success, show or reset; stops at 2

  // --- for the mediation controller
  // Shows the held ad (whether or not there is one), then re-arms the retries and requests
  // the next. Readiness stays as it is until that request answers.
  void show_Interestad();
  // Asks for an interstitial in the automatic mode, heard by a fresh adEventListener.
  void request_interest();
  // Asks for a rewarded video, with no listener: nothing observes it.
  void request_rewardvideo() override;
  void show_InterestVideoad();  // the same as request_rewardvideo()

  // --- what the mediation walk asks (network_roles.h)
  bool interstitial_ready() override { return is_Available_Interest; }
  void show_interstitial() override { show_Interestad(); }
  void load_interstitial() override { request_interest(); }
  void set_count_InterestAttempt(int count) override { count_InterestAttempt = count; }

 protected:
  void on_created() override;    // singleton, the walk's "startapp" slot, kept across loads
  void on_started() override;    // on Android: listeners, flags, first interstitial and video
  void on_destroyed() override;  // lets the listeners go: the SDK reaches nothing here

 private:
  friend class AdEventListenerImplementation;
  void on_interest_received();
  void on_interest_failed();
};

}  // namespace fps
