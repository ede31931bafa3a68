// The Chartboost SDK over the simulated exchange. The SDK's state is per run: the app id and
// signature, the automatic-caching switch, per format and location the ad cached and the
// cache request in flight, the ads on screen and the completion handlers.
//
// Automatic caching, as the real SDK does it: while it is on, the next ad of a format and
// location is cached as soon as the shown one closes, and a show with nothing cached caches
// one instead. A failed cache is not tried again by the SDK (the game asks again).
//
// Limitations: the app id and signature are recorded (the signature logged masked) but change
// nothing; calls before create_with_app_id() do nothing; the location is the placement id on
// the exchange; a completed rewarded video always carries kRewardAmount; only the completion
// event reaches the game, the others are only logged.

#include "platform/ads/chartboost.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/log.h"
#include "platform/process_static.h"
#include "sim/ads/ad_exchange.h"
#include "sim/ads/sdk_handlers.h"
#include "sim/ads/sdk_log.h"

namespace fps::chartboost {
namespace {

constexpr AdNetwork kNet = AdNetwork::Chartboost;
constexpr int kRewardAmount = 10;

enum class Format { Interstitial, Video };
SdkFormat sdk_format(Format format) { return format == Format::Video ? SdkFormat::video : SdkFormat::interstitial; }
AdKind kind_of(Format format) { return format == Format::Video ? AdKind::RewardedVideo : AdKind::Interstitial; }

struct CacheBridge final : AdEventSink {
  Format format = Format::Interstitial;
  std::string location;
  void ad_loaded(AdId ad) override;
  void ad_failed(const std::string& error) override;
};

struct ShowBridge final : AdEventSink {
  Format format = Format::Interstitial;
  std::string location;
  void ad_displayed() override { sdk_log(kNet, SdkWhat::displayed, sdk_format(format), location); }
  void ad_clicked() override { sdk_log(kNet, SdkWhat::clicked, sdk_format(format), location); }
  void ad_closed(bool watched_to_end) override;
};

struct Slot {
  AdId cached = 0;
  std::shared_ptr<CacheBridge> caching;  // the cache request in flight
};

struct Sdk {
  bool created = false;
  std::string app_id;
  std::string app_signature;
  bool auto_cache = false;
  std::map<std::pair<Format, std::string>, Slot> slots;
  std::vector<std::shared_ptr<ShowBridge>> shows;  // owners: the exchange holds them weakly
  Subscription next_subscription = 1;
  HandlerList<std::string, int> completed;
};

Sdk& sdk() {
  static ProcessStatic<std::shared_ptr<Sdk>> state;
  std::shared_ptr<Sdk>& made = state.get();
  if (!made) made = std::make_shared<Sdk>();
  return *made;
}

Slot& slot(Format format, const std::string& location) { return sdk().slots[{format, location}]; }

bool has(Format format, const std::string& location) {
  return sdk().created && ad_exchange().is_valid(slot(format, location).cached);
}

void cache(Format format, const std::string& location) {
  sdk_log(kNet, SdkWhat::load, sdk_format(format), location);
  Sdk& s = sdk();
  if (!s.created) {
    log("[sim] cb is not started: the cache request is ignored");
    return;
  }
  Slot& at = slot(format, location);
  if (ad_exchange().is_valid(at.cached) || at.caching) return;  // cached or on its way already
  at.caching = std::make_shared<CacheBridge>();
  at.caching->format = format;
  at.caching->location = location;
  ad_exchange().request(kNet, location, kind_of(format), at.caching);
}

void show(Format format, const std::string& location) {
  sdk_log(kNet, SdkWhat::show, sdk_format(format), location);
  Sdk& s = sdk();
  if (!s.created) return;
  Slot& at = slot(format, location);
  if (!ad_exchange().is_valid(at.cached)) {
    if (s.auto_cache) cache(format, location);
    return;
  }
  auto bridge = std::make_shared<ShowBridge>();
  bridge->format = format;
  bridge->location = location;
  s.shows.push_back(bridge);
  ad_exchange().show(std::exchange(at.cached, 0), bridge);
}

void CacheBridge::ad_loaded(AdId ad) {
  Slot& at = slot(format, location);
  if (at.caching.get() != this) {
    ad_exchange().discard(ad);
    return;
  }
  auto keep = std::move(at.caching);  // the exchange holds this bridge through this call
  ad_exchange().discard(at.cached);
  at.cached = ad;
  sdk_log(kNet, SdkWhat::loaded, sdk_format(format), location);
}

void CacheBridge::ad_failed(const std::string&) {
  Slot& at = slot(format, location);
  if (at.caching.get() != this) return;
  auto keep = std::move(at.caching);
  sdk_log(kNet, SdkWhat::failed, sdk_format(format), location);
}

void ShowBridge::ad_closed(bool watched_to_end) {
  std::shared_ptr<ShowBridge> keep = take_owned(sdk().shows, this);
  if (format == Format::Video && watched_to_end) {
    sdk_log(kNet, SdkWhat::rewarded, SdkFormat::video, location);
    sdk().completed.fire(location, kRewardAmount);
  }
  sdk_log(kNet, SdkWhat::closed, sdk_format(format), location);
  if (sdk().auto_cache) cache(format, location);
}

}  // namespace

void create_with_app_id(const std::string& app_id, const std::string& app_signature) {
  Sdk& s = sdk();
  if (s.created) {
    log("[sim] cb is already started");
    return;
  }
  s.created = true;
  s.app_id = app_id;
  s.app_signature = app_signature;
  log("[sim] cb started with app id " + (app_id.empty() ? std::string("(empty)") : app_id) + ", signature " +
      (app_signature.empty() ? std::string("(empty)") : mask_secret(app_signature)));
}

void set_auto_cache_ads(bool auto_cache) {
  sdk().auto_cache = auto_cache;
  log(std::string("[sim] cb automatic caching ") + (auto_cache ? "on" : "off"));
}

bool has_interstitial(const std::string& location) { return has(Format::Interstitial, location); }
void cache_interstitial(const std::string& location) { cache(Format::Interstitial, location); }
void show_interstitial(const std::string& location) { show(Format::Interstitial, location); }

bool has_rewarded_video(const std::string& location) { return has(Format::Video, location); }
void cache_rewarded_video(const std::string& location) { cache(Format::Video, location); }
void show_rewarded_video(const std::string& location) { show(Format::Video, location); }

Subscription subscribe_did_complete_rewarded_video(std::function<void(const std::string&, int)> handler) {
  return add_handler(sdk(), &Sdk::completed, std::move(handler));
}

void unsubscribe(Subscription subscription) { sdk().completed.remove(subscription); }

}  // namespace fps::chartboost
