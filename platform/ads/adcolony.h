#pragma once
// The AdColony SDK as the game sees it: configured once with the app id and every zone the
// game uses, then asked for ads by zone. Each fill hands the game an ad object to keep and
// show; what happens to requests and ads arrives as events the game subscribes to, on the
// main thread in a later frame, never inside the call that caused them.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fps::adcolony {

// Screen orientations the app's ads may use.
enum class AdOrientation { Portrait, Landscape, All };

// What the app tells the SDK when it configures it.
struct AppOptions {
  AdOrientation ad_orientation = AdOrientation::All;
  std::string user_id;              // the app's own name for the user
  bool gdpr_required = false;       // the user is under consent rules
  std::string gdpr_consent_string;  // the user's answer as the SDK takes it ("1" agreed, "0" not)
};

// Per request: whether a rewarded zone's ad asks before it plays (pre-popup) and says what was
// earned afterwards (post-popup). A request without options takes the zone's own settings.
struct AdOptions {
  bool show_pre_popup = false;
  bool show_post_popup = false;
};

namespace detail {
struct AdLink;
}

// A filled ad of one zone. Keep it to show it; drop it or destroy() it to let it go.
class InterstitialAd {
 public:
  ~InterstitialAd();
  InterstitialAd(const InterstitialAd&) = delete;
  InterstitialAd& operator=(const InterstitialAd&) = delete;

  const std::string& zone_id() const { return zone_id_; }
  // The options of the request that filled it (none: the zone's own settings).
  const std::optional<AdOptions>& ad_options() const { return options_; }
  // No longer showable: it expired, was shown, or was destroyed.
  bool expired() const;
  // Lets the ad go: it can no longer be shown and none of its events come any more. On screen
  // it stays until it closes (the SDK owns it then), but its close is not reported.
  void destroy();

 private:
  friend struct detail::AdLink;
  InterstitialAd(std::string zone_id, std::optional<AdOptions> options);
  std::string zone_id_;
  std::optional<AdOptions> options_;
  std::shared_ptr<detail::AdLink> link_;
};

using Ad = std::shared_ptr<InterstitialAd>;

// What a reward event carries.
struct Reward {
  std::string zone_id;
  bool success = false;  // the network granted it
  std::string name;      // the zone's reward name, e.g. "credits"
  int amount = 0;
};

// A handle for one event handler; 0 is no subscription.
using Subscription = std::uint64_t;

// Starts the SDK for `app_id` (a secret) and the zones the app will request. Requests made
// before it do nothing; only the first call of a run counts.
void configure(const std::string& app_id, const AppOptions& options, const std::vector<std::string>& zone_ids);
// Asks for an ad of `zone_id`; ad filled or request failed follows.
void request_interstitial(const std::string& zone_id, std::optional<AdOptions> options = std::nullopt);
// Puts a filled ad on screen; false (and nothing happens) when it has expired.
bool show_ad(const Ad& ad);

// Events. A handler runs each time its event happens, until it is unsubscribed;
// unsubscribing inside a handler is allowed.
Subscription subscribe_ad_filled(std::function<void(const Ad& ad)> handler);
Subscription subscribe_ad_expiring(std::function<void(const Ad& ad)> handler);  // a kept, unshown ad
Subscription subscribe_ad_closed(std::function<void(const Ad& ad)> handler);
Subscription subscribe_request_failed(std::function<void(const std::string& zone_id)> handler);
Subscription subscribe_reward_granted(std::function<void(const Reward& reward)> handler);
// Removes one handler; unknown or already removed handles are fine.
void unsubscribe(Subscription subscription);

}  // namespace fps::adcolony
