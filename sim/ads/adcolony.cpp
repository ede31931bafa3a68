// The AdColony SDK over the simulated exchange. The SDK's state is per run: the app id, the
// configured zones, the requests in flight, the ads on screen and the event handlers. A
// request's bridge lives on in the ad it filled, so the exchange reports the ad's expiry to
// it; the SDK holds a filled ad only weakly until the game shows it, and owns it while it is
// on screen.
//
// Limitations: the app id and the app options are recorded and logged (the id masked) but
// change nothing; a zone not given to configure() fails its requests; pop-ups are recorded on
// the ad (ad_options()) but never appear. A zone is a rewarded zone when AdColony's exchange
// settings list it in rewarded_ids: its ad watched to the end grants kRewardAmount of
// kRewardName, just before it closes; a skipped one grants nothing. Expiry is reported once
// the exchange's expiry time has passed (the real SDK warns a little before).

#include "platform/ads/adcolony.h"

#include <algorithm>
#include <utility>

#include "platform/log.h"
#include "platform/process_static.h"
#include "sim/ads/ad_exchange.h"
#include "sim/ads/sdk_handlers.h"
#include "sim/ads/sdk_log.h"

namespace fps::adcolony {

namespace detail {

// What ties one ad to the exchange: its request's sink (it hears the fill and, later, the
// expiry). The exchange holds it weakly; the request list owns it until the outcome, then the
// ad object it filled.
struct AdLink final : AdEventSink {
  std::string zone_id;
  std::optional<AdOptions> options;
  std::weak_ptr<SimAdExchange> exchange;  // the exchange of the run the request was made in
  AdId ad = 0;                            // held for the game, 0 once shown, destroyed or never
  std::weak_ptr<InterstitialAd> owner;    // the ad object, once filled
  bool destroyed = false;

  void drop_held() {
    if (ad == 0) return;
    if (auto ex = exchange.lock()) ex->discard(ad);
    ad = 0;
  }
  void ad_loaded(AdId filled) override;
  void ad_failed(const std::string& error) override;
  void ad_expired(AdId expired) override;
  // A request the SDK turns down itself (a zone it was not configured with) comes back
  // through the exchange as a failed show: it is this request's failure.
  void ad_show_failed(const std::string& error) override { ad_failed(error); }
  static std::shared_ptr<AdLink> of(const InterstitialAd& made) { return made.link_; }
  static Ad make(const std::shared_ptr<AdLink>& link) {
    Ad made(new InterstitialAd(link->zone_id, link->options));
    made->link_ = link;
    link->owner = made;
    return made;
  }
};

}  // namespace detail

namespace {

using detail::AdLink;
constexpr AdNetwork kNet = AdNetwork::AdColony;
constexpr const char* kRewardName = "credits";
constexpr int kRewardAmount = 10;

bool rewarded_zone(const std::string& zone_id) {
  const auto& ids = ad_exchange().network_settings(kNet).rewarded_ids;
  return std::find(ids.begin(), ids.end(), zone_id) != ids.end();
}

void note(SdkWhat what, const std::string& zone_id) {
  sdk_log(kNet, what, rewarded_zone(zone_id) ? SdkFormat::video : SdkFormat::interstitial, zone_id);
}

// Carries a shown ad's events; owns the ad while it is on screen.
struct ShowBridge final : AdEventSink {
  Ad ad;
  std::shared_ptr<AdLink> link;
  void ad_displayed() override { note(SdkWhat::displayed, link->zone_id); }
  void ad_clicked() override { note(SdkWhat::clicked, link->zone_id); }
  void ad_closed(bool watched_to_end) override;
};

struct Sdk {
  bool configured = false;
  std::string app_id;
  AppOptions options;
  std::vector<std::string> zones;
  std::vector<std::shared_ptr<AdLink>> requests;  // in flight
  std::vector<std::shared_ptr<ShowBridge>> on_screen;

  Subscription next_subscription = 1;
  HandlerList<Ad> filled, expiring, closed;
  HandlerList<std::string> failed;
  HandlerList<Reward> rewarded;
};

Sdk& sdk() {
  static ProcessStatic<std::shared_ptr<Sdk>> state;
  std::shared_ptr<Sdk>& made = state.get();
  if (!made) made = std::make_shared<Sdk>();
  return *made;
}

template <class... Args>
Subscription subscribe(HandlerList<Args...> Sdk::*list, typename HandlerList<Args...>::Handler handler) {
  return add_handler(sdk(), list, std::move(handler));
}

const char* orientation_name(AdOrientation orientation) {
  switch (orientation) {
    case AdOrientation::Portrait: return "portrait";
    case AdOrientation::Landscape: return "landscape";
    case AdOrientation::All: return "all";
  }
  return "all";
}

void ShowBridge::ad_closed(bool watched_to_end) {
  std::shared_ptr<ShowBridge> keep = take_owned(sdk().on_screen, this);
  const std::string zone = link->zone_id;
  const bool heard = !link->destroyed;  // a destroyed ad leaves without a word to the game
  if (watched_to_end && rewarded_zone(zone)) {
    note(SdkWhat::rewarded, zone);
    if (heard) sdk().rewarded.fire(Reward{zone, true, kRewardName, kRewardAmount});
  }
  note(SdkWhat::closed, zone);
  if (heard && !link->destroyed) sdk().closed.fire(ad);
}

}  // namespace

namespace detail {

void AdLink::ad_loaded(AdId filled) {
  std::shared_ptr<AdLink> self = take_owned(sdk().requests, this);
  if (!self) {
    ad_exchange().discard(filled);
    return;
  }
  ad = filled;
  Ad made = make(self);  // from here the ad owns this link
  note(SdkWhat::loaded, zone_id);
  sdk().filled.fire(made);
  // An ad nobody kept goes here, and its fill is forgotten with it.
}

void AdLink::ad_failed(const std::string& error) {
  std::shared_ptr<AdLink> self = take_owned(sdk().requests, this);
  if (!self) return;
  note(SdkWhat::failed, zone_id);
  log("[sim] adcolony zone " + zone_id + ": " + error);
  sdk().failed.fire(zone_id);
}

void AdLink::ad_expired(AdId expired) {
  if (expired != ad || destroyed) return;
  ad = 0;
  Ad kept = owner.lock();
  if (!kept) return;
  note(SdkWhat::expired, zone_id);
  sdk().expiring.fire(kept);
}

}  // namespace detail

InterstitialAd::InterstitialAd(std::string zone_id, std::optional<AdOptions> options)
    : zone_id_(std::move(zone_id)), options_(options) {}

// An ad let go unshown is no longer held for the game. Only the exchange of its own run is
// touched: the ad may outlive it.
InterstitialAd::~InterstitialAd() {
  if (link_) link_->drop_held();
}

bool InterstitialAd::expired() const {
  if (!link_ || link_->destroyed || link_->ad == 0) return true;
  auto ex = link_->exchange.lock();
  return !ex || !ex->is_valid(link_->ad);
}

void InterstitialAd::destroy() {
  if (!link_ || link_->destroyed) return;
  note(SdkWhat::destroy, zone_id_);
  link_->destroyed = true;
  link_->drop_held();
}

void configure(const std::string& app_id, const AppOptions& options, const std::vector<std::string>& zone_ids) {
  Sdk& s = sdk();
  if (s.configured) {
    log("[sim] adcolony is already configured");
    return;
  }
  s.configured = true;
  s.app_id = app_id;
  s.options = options;
  s.zones = zone_ids;
  std::string zones;
  for (const auto& zone : zone_ids) zones += (zones.empty() ? "" : ", ") + (zone.empty() ? std::string("\"\"") : zone);
  log("[sim] adcolony configured with app id " + (app_id.empty() ? std::string("(empty)") : mask_secret(app_id)) +
      ", zones " + (zones.empty() ? std::string("(none)") : zones));
  log("[sim] adcolony options: orientation " + std::string(orientation_name(options.ad_orientation)) + ", user id \"" +
      options.user_id + "\", GDPR required " + (options.gdpr_required ? "true" : "false") + ", consent \"" +
      options.gdpr_consent_string + "\"");
}

void request_interstitial(const std::string& zone_id, std::optional<AdOptions> options) {
  note(SdkWhat::load, zone_id);
  Sdk& s = sdk();
  if (!s.configured) {
    log("[sim] adcolony is not configured: the request is ignored");
    return;
  }
  if (options) {
    log(std::string("[sim] adcolony zone ") + zone_id + ": pre-popup " + (options->show_pre_popup ? "on" : "off") +
        ", post-popup " + (options->show_post_popup ? "on" : "off"));
  }
  auto link = std::make_shared<AdLink>();
  link->zone_id = zone_id;
  link->options = options;
  link->exchange = ad_exchange().weak_from_this();
  s.requests.push_back(link);
  if (std::find(s.zones.begin(), s.zones.end(), zone_id) == s.zones.end()) {
    // Turned down by the SDK itself: the exchange is not asked, and the failure comes in the
    // next poll like any answer.
    ad_exchange().fail_show(link, "zone " + (zone_id.empty() ? std::string("\"\"") : zone_id) + " is not configured");
    return;
  }
  const AdKind kind = rewarded_zone(zone_id) ? AdKind::RewardedVideo : AdKind::Interstitial;
  ad_exchange().request(kNet, zone_id, kind, link);
}

bool show_ad(const Ad& ad) {
  if (!ad) return false;
  note(SdkWhat::show, ad->zone_id());
  if (ad->expired()) return false;
  std::shared_ptr<AdLink> link = AdLink::of(*ad);
  auto bridge = std::make_shared<ShowBridge>();
  bridge->ad = ad;
  bridge->link = link;
  sdk().on_screen.push_back(bridge);
  return ad_exchange().show(std::exchange(link->ad, 0), bridge);
}

Subscription subscribe_ad_filled(std::function<void(const Ad&)> handler) {
  return subscribe(&Sdk::filled, std::move(handler));
}
Subscription subscribe_ad_expiring(std::function<void(const Ad&)> handler) {
  return subscribe(&Sdk::expiring, std::move(handler));
}
Subscription subscribe_ad_closed(std::function<void(const Ad&)> handler) {
  return subscribe(&Sdk::closed, std::move(handler));
}
Subscription subscribe_request_failed(std::function<void(const std::string&)> handler) {
  return subscribe(&Sdk::failed, std::move(handler));
}
Subscription subscribe_reward_granted(std::function<void(const Reward&)> handler) {
  return subscribe(&Sdk::rewarded, std::move(handler));
}

void unsubscribe(Subscription subscription) {
  Sdk& s = sdk();
  for (HandlerList<Ad>* list : {&s.filled, &s.expiring, &s.closed}) list->remove(subscription);
  s.failed.remove(subscription);
  s.rewarded.remove(subscription);
}

}  // namespace fps::adcolony
