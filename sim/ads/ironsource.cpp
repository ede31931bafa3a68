// The ironSource SDK over the simulated exchange. The agent's state is per run: the app key,
// the interstitial and rewarded video it holds, its banner, and the event handlers the game
// subscribed. Rewarded videos load on their own: at init, after each shown video closes, and
// after a failed load once kVideoRetrySeconds of real time have passed (checked whenever the
// game asks about or shows a video).
//
// Limitations: the app key is recorded but changes nothing (a run without one still fills);
// calls before init() act as after it; placements are not modelled, so every request goes to
// the exchange under the placement id "default"; only the three events the game listens to
// reach handlers, the others are only logged.

#include "platform/ads/ironsource.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/log.h"
#include "platform/process_static.h"
#include "platform/time.h"
#include "sim/ads/ad_exchange.h"
#include "sim/ads/sdk_handlers.h"
#include "sim/ads/sdk_log.h"

namespace fps::ironsource {
namespace {

constexpr const char* kPlacement = "default";
constexpr AdNetwork kNet = AdNetwork::IronSource;
constexpr double kVideoRetrySeconds = 30;  // real time between automatic video loads after a failure

enum class Slot { Interstitial, Video };
SdkFormat format_of(Slot slot) { return slot == Slot::Video ? SdkFormat::video : SdkFormat::interstitial; }

struct LoadBridge final : AdEventSink {
  Slot slot = Slot::Interstitial;
  void ad_loaded(AdId ad) override;
  void ad_failed(const std::string& error) override;
};

struct ShowBridge final : AdEventSink {
  Slot slot = Slot::Interstitial;
  void ad_displayed() override { sdk_log(kNet, SdkWhat::displayed, format_of(slot)); }
  void ad_clicked() override { sdk_log(kNet, SdkWhat::clicked, format_of(slot)); }
  void ad_closed(bool watched_to_end) override;
};

struct BannerBridge final : AdEventSink {
  void ad_loaded(AdId ad) override;
  void ad_failed(const std::string& error) override;
};

struct Sdk {
  std::string app_key;
  AdId held[2] = {0, 0};                 // by Slot
  std::shared_ptr<LoadBridge> loads[2];  // the newest load of each slot
  std::vector<std::shared_ptr<ShowBridge>> shows;
  double video_retry_at = -1;  // real time of the next automatic video load; < 0: none due

  std::string banner_position;
  std::string banner_style;
  AdId banner = 0;  // on the exchange's banner list, 0 when none
  std::shared_ptr<BannerBridge> banner_load;

  Subscription next_subscription = 1;
  HandlerList<> video_ended;
  HandlerList<> banner_loaded;
  HandlerList<Error> banner_failed;

  AdId& slot(Slot s) { return held[static_cast<int>(s)]; }
  std::shared_ptr<LoadBridge>& load_of(Slot s) { return loads[static_cast<int>(s)]; }
};

Sdk& sdk() {
  static ProcessStatic<std::shared_ptr<Sdk>> state;
  std::shared_ptr<Sdk>& made = state.get();
  if (!made) made = std::make_shared<Sdk>();
  return *made;
}

void load(Slot slot) {
  sdk_log(kNet, SdkWhat::load, format_of(slot));
  auto bridge = std::make_shared<LoadBridge>();
  bridge->slot = slot;
  sdk().load_of(slot) = bridge;  // a newer load replaces the one in flight
  ad_exchange().request(kNet, kPlacement, slot == Slot::Video ? AdKind::RewardedVideo : AdKind::Interstitial, bridge);
}

// The SDK's own video loading: one is asked for when none is held, none is loading, and the
// wait after a failure (if any) is over.
void keep_video_loaded() {
  Sdk& s = sdk();
  if (ad_exchange().is_valid(s.slot(Slot::Video)) || s.load_of(Slot::Video)) return;
  if (s.video_retry_at >= 0 && real_time() < s.video_retry_at) return;
  s.video_retry_at = -1;
  load(Slot::Video);
}

void LoadBridge::ad_loaded(AdId ad) {
  Sdk& s = sdk();
  if (s.load_of(slot).get() != this) {  // superseded by a newer load
    ad_exchange().discard(ad);
    return;
  }
  auto keep = std::move(s.load_of(slot));
  ad_exchange().discard(s.slot(slot));
  s.slot(slot) = ad;
  sdk_log(kNet, SdkWhat::loaded, format_of(slot));
}

void LoadBridge::ad_failed(const std::string&) {
  Sdk& s = sdk();
  if (s.load_of(slot).get() != this) return;
  auto keep = std::move(s.load_of(slot));
  sdk_log(kNet, SdkWhat::failed, format_of(slot));
  if (slot == Slot::Video) s.video_retry_at = real_time() + kVideoRetrySeconds;
}

void ShowBridge::ad_closed(bool watched_to_end) {
  std::shared_ptr<ShowBridge> keep = take_owned(sdk().shows, this);
  if (slot == Slot::Video && watched_to_end) {
    sdk_log(kNet, SdkWhat::rewarded, SdkFormat::video);  // the video ended: the reward is earned
    sdk().video_ended.fire();
  }
  sdk_log(kNet, SdkWhat::closed, format_of(slot));
  if (slot == Slot::Video) keep_video_loaded();
}

void BannerBridge::ad_loaded(AdId ad) {
  Sdk& s = sdk();
  if (s.banner_load.get() != this) {
    ad_exchange().discard(ad);
    return;
  }
  auto keep = std::move(s.banner_load);
  ad_exchange().show_banner(ad, s.banner_position, s.banner_style);  // replaces the one there
  s.banner = ad;
  sdk_log(kNet, SdkWhat::loaded, SdkFormat::banner);
  s.banner_loaded.fire();
}

void BannerBridge::ad_failed(const std::string& error) {
  Sdk& s = sdk();
  if (s.banner_load.get() != this) return;
  auto keep = std::move(s.banner_load);
  sdk_log(kNet, SdkWhat::failed, SdkFormat::banner);
  s.banner_failed.fire(Error{510, error});
}

const char* position_name(BannerPosition position) { return position == BannerPosition::TOP ? "top" : "bottom"; }

const char* size_name(BannerSize size) {
  switch (size) {
    case BannerSize::BANNER: return "banner";
    case BannerSize::LARGE: return "large";
    case BannerSize::RECTANGLE: return "rectangle";
    case BannerSize::SMART: return "smart";
  }
  return "banner";
}

// Whether the banner this SDK put on screen is still on the exchange's list.
bool banner_listed(const Sdk& s) {
  if (s.banner == 0) return false;
  for (const BannerAd& b : ad_exchange().banners()) {
    if (b.ad == s.banner) return true;
  }
  return false;
}

template <class... Args>
Subscription subscribe(HandlerList<Args...> Sdk::*list, typename HandlerList<Args...>::Handler handler) {
  return add_handler(sdk(), list, std::move(handler));
}

}  // namespace

void Agent::init(const std::string& app_key) {
  sdk().app_key = app_key;
  log("[sim] irns started with app key " + (app_key.empty() ? std::string("(empty)") : mask_secret(app_key)));
  keep_video_loaded();
}

void Agent::load_interstitial() { load(Slot::Interstitial); }

bool Agent::is_interstitial_ready() { return ad_exchange().is_valid(sdk().slot(Slot::Interstitial)); }

void Agent::show_interstitial() {
  sdk_log(kNet, SdkWhat::show, SdkFormat::interstitial);
  Sdk& s = sdk();
  AdId& held = s.slot(Slot::Interstitial);
  if (!ad_exchange().is_valid(held)) return;
  auto bridge = std::make_shared<ShowBridge>();
  bridge->slot = Slot::Interstitial;
  s.shows.push_back(bridge);
  ad_exchange().show(std::exchange(held, 0), bridge);
}

bool Agent::is_rewarded_video_available() {
  keep_video_loaded();
  return ad_exchange().is_valid(sdk().slot(Slot::Video));
}

void Agent::show_rewarded_video() {
  sdk_log(kNet, SdkWhat::show, SdkFormat::video);
  Sdk& s = sdk();
  AdId& held = s.slot(Slot::Video);
  if (!ad_exchange().is_valid(held)) {
    keep_video_loaded();
    return;
  }
  auto bridge = std::make_shared<ShowBridge>();
  bridge->slot = Slot::Video;
  s.shows.push_back(bridge);
  ad_exchange().show(std::exchange(held, 0), bridge);
}

void Agent::load_banner(BannerSize size, BannerPosition position) {
  sdk_log(kNet, SdkWhat::load, SdkFormat::banner);
  Sdk& s = sdk();
  s.banner_position = position_name(position);
  s.banner_style = size_name(size);
  s.banner_load = std::make_shared<BannerBridge>();  // a newer load replaces the one in flight
  ad_exchange().request(kNet, kPlacement, AdKind::Banner, s.banner_load);
}

void Agent::display_banner() {
  sdk_log(kNet, SdkWhat::show, SdkFormat::banner);
  Sdk& s = sdk();
  if (banner_listed(s)) ad_exchange().set_banner_visible(kNet, s.banner_position, true);
}

void Agent::hide_banner() {
  sdk_log(kNet, SdkWhat::hide, SdkFormat::banner);
  Sdk& s = sdk();
  if (banner_listed(s)) ad_exchange().set_banner_visible(kNet, s.banner_position, false);
}

void Agent::destroy_banner() {
  sdk_log(kNet, SdkWhat::destroy, SdkFormat::banner);
  Sdk& s = sdk();
  if (banner_listed(s)) ad_exchange().remove_banner(kNet, s.banner_position);
  s.banner = 0;
  s.banner_load.reset();
}

Subscription Agent::subscribe_rewarded_video_ad_ended(std::function<void()> handler) {
  return subscribe(&Sdk::video_ended, std::move(handler));
}

Subscription Agent::subscribe_banner_ad_loaded(std::function<void()> handler) {
  return subscribe(&Sdk::banner_loaded, std::move(handler));
}

Subscription Agent::subscribe_banner_ad_load_failed(std::function<void(const Error&)> handler) {
  return subscribe(&Sdk::banner_failed, std::move(handler));
}

void Agent::unsubscribe(Subscription subscription) {
  Sdk& s = sdk();
  s.video_ended.remove(subscription);
  s.banner_loaded.remove(subscription);
  s.banner_failed.remove(subscription);
}

Agent& agent() {
  static Agent the_agent;  // stateless: the run's state lives in sdk()
  return the_agent;
}

}  // namespace fps::ironsource
