// The StartApp SDK over the simulated exchange. The SDK's state is per run: the app id read
// at first use, the ad held for each mode, and the small bridges that carry the exchange's
// events to the caller's listeners (held weakly, as the header says). A request's placement
// id is the app id, so a run without "StartAppID" gets failures, like an SDK never set up.

#include "platform/ads/startapp.h"

#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/process_static.h"
#include "platform/result.h"
#include "platform/settings.h"
#include "sim/ads/ad_exchange.h"
#include "sim/ads/sdk_log.h"

namespace fps::startapp {
namespace {

const char* position_name(BannerPosition position) { return position == BannerPosition::Top ? "top" : "bottom"; }

const char* style_name(BannerType type) { return type == BannerType::ThreeD ? "3d" : "standard"; }

// The log lines carry no placement id: StartApp's only id is the app id, set once per run.
SdkFormat format_of(AdMode mode) { return mode == AdMode::Rewarded ? SdkFormat::video : SdkFormat::interstitial; }
void note(SdkWhat what, SdkFormat format) { sdk_log(AdNetwork::StartApp, what, format); }

struct Sdk;
Sdk& sdk();

// Carries one load's outcome to its listener and keeps the received ad for its mode.
struct LoadBridge final : AdEventSink {
  AdMode mode = AdMode::Automatic;
  std::weak_ptr<AdEventListener> listener;
  void ad_loaded(AdId ad) override;
  void ad_failed(const std::string& error) override;
};

// Carries one shown ad's events to its listener.
struct DisplayBridge final : AdEventSink {
  std::weak_ptr<AdDisplayListener> listener;
  SdkFormat format = SdkFormat::interstitial;
  void ad_displayed() override {
    note(SdkWhat::displayed, format);
    if (auto l = listener.lock()) l->adDisplayed();
  }
  void ad_clicked() override {
    note(SdkWhat::clicked, format);
    if (auto l = listener.lock()) l->adClicked();
  }
  void ad_closed(bool) override;
};

// Puts a filled banner on screen unless it was removed or replaced while it loaded.
struct BannerBridge final : AdEventSink {
  BannerType type = BannerType::Standard;
  BannerPosition position = BannerPosition::Bottom;
  void ad_loaded(AdId ad) override;
  void ad_failed(const std::string&) override;
};

struct Sdk {
  bool started = false;
  std::string app_id;
  AdId automatic = 0;  // the held ad of each mode, 0 when none
  AdId rewarded = 0;
  // Owners of the bridges; the exchange only holds them weakly.
  std::vector<std::shared_ptr<LoadBridge>> loads;
  std::vector<std::shared_ptr<DisplayBridge>> displays;
  std::shared_ptr<BannerBridge> banner_loads[2];  // by position

  AdId& held(AdMode mode) { return mode == AdMode::Rewarded ? rewarded : automatic; }

  // The SDK's start: once per run, at its first use.
  void start() {
    if (started) return;
    started = true;
    app_id = settings().get_string("StartAppID");
    if (app_id.empty()) {
      log("[sim] StartApp started without an app id (\"StartAppID\" is not set)");
    } else {
      log("[sim] StartApp started with app id " + mask_secret(app_id));
    }
  }

  template <class T>
  static void release(std::vector<std::shared_ptr<T>>& owners, const T* bridge) {
    std::erase_if(owners, [&](const std::shared_ptr<T>& owned) { return owned.get() == bridge; });
  }
};

Sdk& sdk() {
  static ProcessStatic<std::shared_ptr<Sdk>> state;
  std::shared_ptr<Sdk>& made = state.get();
  if (!made) made = std::make_shared<Sdk>();
  made->start();
  return *made;
}

void LoadBridge::ad_loaded(AdId ad) {
  note(SdkWhat::loaded, format_of(mode));
  Sdk& s = sdk();
  AdId& slot = s.held(mode);
  ad_exchange().discard(slot);
  slot = ad;
  // The exchange keeps this bridge alive through the call; release it, then tell the listener.
  auto keep = listener;
  Sdk::release(s.loads, this);
  if (auto l = keep.lock()) l->onReceiveAd();
}

void LoadBridge::ad_failed(const std::string&) {
  note(SdkWhat::failed, format_of(mode));
  auto keep = listener;
  Sdk::release(sdk().loads, this);
  if (auto l = keep.lock()) l->onFailedToReceiveAd();
}

void DisplayBridge::ad_closed(bool) {
  note(SdkWhat::closed, format);
  auto keep = listener;
  Sdk::release(sdk().displays, this);
  if (auto l = keep.lock()) l->adHidden();
}

void BannerBridge::ad_loaded(AdId ad) {
  note(SdkWhat::loaded, SdkFormat::banner);
  ad_exchange().show_banner(ad, position_name(position), style_name(type));
  sdk().banner_loads[static_cast<int>(position)].reset();
}

void BannerBridge::ad_failed(const std::string&) {
  note(SdkWhat::failed, SdkFormat::banner);
  sdk().banner_loads[static_cast<int>(position)].reset();
}

AdKind kind_of(AdMode mode) {
  switch (mode) {
    case AdMode::Automatic: return AdKind::Interstitial;
    case AdMode::Rewarded: return AdKind::RewardedVideo;
  }
  FPS_ASSERT(false, "unknown StartApp ad mode");
  return AdKind::Interstitial;
}

int slot_of(BannerPosition position) {
  int slot = static_cast<int>(position);
  FPS_ASSERT(slot == 0 || slot == 1, "unknown StartApp banner position");
  return slot;
}

}  // namespace

void load_ad(AdMode mode, std::shared_ptr<AdEventListener> listener) {
  note(SdkWhat::load, format_of(mode));
  Sdk& s = sdk();
  auto bridge = std::make_shared<LoadBridge>();
  bridge->mode = mode;
  bridge->listener = listener;
  s.loads.push_back(bridge);
  ad_exchange().request(AdNetwork::StartApp, s.app_id, kind_of(mode), bridge);
}

bool show_ad(std::shared_ptr<AdDisplayListener> listener) {
  Sdk& s = sdk();
  SimAdExchange& ex = ad_exchange();
  // Only an interstitial it holds: a held rewarded video never stands in for one.
  AdId& slot = s.held(AdMode::Automatic);
  note(SdkWhat::show, SdkFormat::interstitial);
  if (!ex.is_valid(slot)) return false;  // nothing held: the call shows nothing
  auto bridge = std::make_shared<DisplayBridge>();
  bridge->listener = listener;
  bridge->format = SdkFormat::interstitial;
  s.displays.push_back(bridge);
  ex.show(slot, bridge);
  slot = 0;
  return true;
}

void add_banner(BannerType type, BannerPosition position) {
  note(SdkWhat::load, SdkFormat::banner);
  Sdk& s = sdk();
  auto bridge = std::make_shared<BannerBridge>();
  bridge->type = type;
  bridge->position = position;
  // Replacing an earlier bridge drops its outcome: the newest banner asked for wins.
  s.banner_loads[slot_of(position)] = bridge;
  ad_exchange().request(AdNetwork::StartApp, s.app_id, AdKind::Banner, bridge);
}

void remove_banner(BannerPosition position) {
  note(SdkWhat::destroy, SdkFormat::banner);
  sdk().banner_loads[slot_of(position)].reset();
  ad_exchange().remove_banner(AdNetwork::StartApp, position_name(position));
}

}  // namespace fps::startapp
