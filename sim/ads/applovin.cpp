// The AppLovin SDK over the simulated exchange. The SDK's state is per run: its key and
// settings, the interstitial and rewarded video it holds, its banner, and the bridges that
// turn the exchange's events into the SDK's event texts. Each text is sent to the scene
// object registered by name, looked up when the event is due.
//
// Limitations: the SDK key, consent and user name are recorded but change nothing (a run
// without a key still fills); there is no zone id, so every request goes to the exchange
// under the placement id "default"; a click on a banner is not modelled.

#include "platform/ads/applovin.h"

#include <memory>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/process_static.h"
#include "sim/ads/ad_exchange.h"
#include "sim/ads/sdk_handlers.h"
#include "sim/ads/sdk_log.h"

namespace fps::applovin {
namespace {

constexpr const char* kPlacement = "default";
constexpr AdNetwork kNet = AdNetwork::AppLovin;

struct Sdk;
Sdk& sdk();

// Which format a bridge serves.
enum class Slot { Interstitial, Video };

SdkFormat format_of(Slot slot) { return slot == Slot::Video ? SdkFormat::video : SdkFormat::interstitial; }

// The SDK's event, sent by name: one log line, then every receiver on the named object.
void send(const char* text, SdkWhat what, SdkFormat format);

// Carries one full-screen load's outcome; only the newest load of a format is heard.
struct LoadBridge final : AdEventSink {
  Slot slot = Slot::Interstitial;
  void ad_loaded(AdId ad) override;
  void ad_failed(const std::string& error) override;
};

// Carries a shown ad's events.
struct ShowBridge final : AdEventSink {
  Slot slot = Slot::Interstitial;
  void ad_displayed() override {
    send(slot == Slot::Video ? "DISPLAYEDREWARDED" : "DISPLAYEDINTER", SdkWhat::displayed, format_of(slot));
  }
  void ad_clicked() override { send("CLICKED", SdkWhat::clicked, format_of(slot)); }
  void ad_closed(bool watched_to_end) override;
};

// Carries a banner load's outcome.
struct BannerBridge final : AdEventSink {
  void ad_loaded(AdId ad) override;
  void ad_failed(const std::string& error) override;
};

struct Sdk {
  std::string key;
  bool initialised = false;
  std::string receiver;  // name of the object the event texts go to
  std::string consent;
  std::string user_name;

  AdId held[2] = {0, 0};                 // by Slot
  std::shared_ptr<LoadBridge> loads[2];  // the newest load of each slot
  std::vector<std::shared_ptr<ShowBridge>> shows;

  float x = AD_POSITION_CENTER, y = AD_POSITION_BOTTOM;
  std::string banner_position;                // where the banner on screen (or loading) goes
  AdId banner = 0;                            // on the exchange's banner list, 0 when none
  bool banner_visible = false;                // what show_ad / hide_ad asked for last
  std::shared_ptr<BannerBridge> banner_load;  // a banner load in flight

  AdId& slot(Slot s) { return held[static_cast<int>(s)]; }
};

Sdk& sdk() {
  static ProcessStatic<std::shared_ptr<Sdk>> state;
  std::shared_ptr<Sdk>& made = state.get();
  if (!made) made = std::make_shared<Sdk>();
  return *made;
}

void send(const char* text, SdkWhat what, SdkFormat format) {
  sdk_log(kNet, what, format);
  const std::string name = sdk().receiver;
  if (name.empty()) return;
  Ref<SceneObject> target = find_object(name);
  if (!target) return;
  const std::string ev = text;
  for (const Ref<Component>& component : target->components()) {
    // A receiver may destroy things while it runs: every Ref is asked again.
    if (auto* receiver = dynamic_cast<EventReceiver*>(component.get())) receiver->onAppLovinEventReceived(ev);
  }
}

void LoadBridge::ad_loaded(AdId ad) {
  Sdk& s = sdk();
  if (s.loads[static_cast<int>(slot)].get() != this) {  // superseded by a newer load
    ad_exchange().discard(ad);
    return;
  }
  AdId& held = s.slot(slot);
  ad_exchange().discard(held);
  held = ad;
  auto keep = std::move(s.loads[static_cast<int>(slot)]);  // the exchange holds it through this call
  send(slot == Slot::Video ? "LOADEDREWARDED" : "LOADEDINTER", SdkWhat::loaded, format_of(slot));
}

void LoadBridge::ad_failed(const std::string&) {
  Sdk& s = sdk();
  if (s.loads[static_cast<int>(slot)].get() != this) return;
  auto keep = std::move(s.loads[static_cast<int>(slot)]);
  send(slot == Slot::Video ? "LOADREWARDEDFAILED" : "LOADINTERFAILED", SdkWhat::failed, format_of(slot));
}

void ShowBridge::ad_closed(bool watched_to_end) {
  std::shared_ptr<ShowBridge> keep = take_owned(sdk().shows, this);  // alive to the end of this call
  if (slot == Slot::Video) {
    if (watched_to_end) send("REWARDAPPROVEDINFO", SdkWhat::rewarded, SdkFormat::video);
    send("HIDDENREWARDED", SdkWhat::closed, SdkFormat::video);
  } else {
    send("HIDDENINTER", SdkWhat::closed, SdkFormat::interstitial);
  }
}

void BannerBridge::ad_loaded(AdId ad) {
  Sdk& s = sdk();
  if (s.banner_load.get() != this) {
    ad_exchange().discard(ad);
    return;
  }
  auto keep = std::move(s.banner_load);
  SimAdExchange& ex = ad_exchange();
  ex.show_banner(ad, s.banner_position, "standard");
  s.banner = ad;
  // A hide_ad() while it loaded keeps it hidden.
  ex.set_banner_visible(kNet, s.banner_position, s.banner_visible);
  send("LOADEDBANNER", SdkWhat::loaded, SdkFormat::banner);
}

void BannerBridge::ad_failed(const std::string&) {
  Sdk& s = sdk();
  if (s.banner_load.get() != this) return;
  auto keep = std::move(s.banner_load);
  send("LOADBANNERFAILED", SdkWhat::failed, SdkFormat::banner);
}

void load(Slot slot) {
  Sdk& s = sdk();
  sdk_log(kNet, SdkWhat::load, format_of(slot));
  auto bridge = std::make_shared<LoadBridge>();
  bridge->slot = slot;
  s.loads[static_cast<int>(slot)] = bridge;  // a newer load replaces the one in flight
  ad_exchange().request(kNet, kPlacement, slot == Slot::Video ? AdKind::RewardedVideo : AdKind::Interstitial, bridge);
}

bool ready(Slot slot) { return ad_exchange().is_valid(sdk().slot(slot)); }

void show(Slot slot) {
  Sdk& s = sdk();
  sdk_log(kNet, SdkWhat::show, format_of(slot));
  AdId& held = s.slot(slot);
  if (!ad_exchange().is_valid(held)) return;
  auto bridge = std::make_shared<ShowBridge>();
  bridge->slot = slot;
  s.shows.push_back(bridge);
  ad_exchange().show(held, bridge);
  held = 0;
}

// The SDK's word for a banner place.
std::string position_name(float x, float y) {
  auto axis = [](float v) -> std::string {
    if (v == AD_POSITION_CENTER) return "center";
    if (v == AD_POSITION_LEFT) return "left";
    if (v == AD_POSITION_RIGHT) return "right";
    if (v == AD_POSITION_TOP) return "top";
    if (v == AD_POSITION_BOTTOM) return "bottom";
    return std::to_string(static_cast<long>(v));
  };
  const std::string vertical = axis(y);
  const std::string horizontal = axis(x);
  return horizontal == vertical ? vertical : vertical + " " + horizontal;
}

}  // namespace

void set_sdk_key(const std::string& key) {
  sdk().key = key;
  log("[sim] applovin SDK key " + (key.empty() ? std::string("(empty)") : mask_secret(key)));
}

void initialize_sdk() {
  Sdk& s = sdk();
  s.initialised = true;
  log("[sim] applovin started" + std::string(s.key.empty() ? " without an SDK key" : ""));
}

void set_event_receiver(const std::string& object_name) {
  sdk().receiver = object_name;
  log("[sim] applovin events go to \"" + object_name + "\"");
}

void set_has_user_consent(const std::string& consent) {
  sdk().consent = consent;
  log("[sim] applovin user consent " + consent);
}

void set_rewarded_video_username(const std::string& user_name) { sdk().user_name = user_name; }

void preload_interstitial() { load(Slot::Interstitial); }
bool has_preloaded_interstitial() { return ready(Slot::Interstitial); }
void show_interstitial() { show(Slot::Interstitial); }

void load_rewarded_interstitial() { load(Slot::Video); }
bool is_incentivized_ad_ready() { return ready(Slot::Video); }
void show_rewarded_interstitial() { show(Slot::Video); }

void set_ad_position(float x, float y) {
  sdk().x = x;
  sdk().y = y;
}

void show_ad() {
  Sdk& s = sdk();
  sdk_log(kNet, SdkWhat::show, SdkFormat::banner);
  SimAdExchange& ex = ad_exchange();
  const std::string position = position_name(s.x, s.y);
  s.banner_visible = true;
  if (s.banner != 0 && position == s.banner_position && ex.set_banner_visible(kNet, position, true)) return;
  if (s.banner_load && position == s.banner_position) return;  // it shows when it arrives
  // Nothing there yet, or a new place: the old banner goes and a new one is asked for.
  if (s.banner != 0) ex.remove_banner(kNet, s.banner_position);
  s.banner = 0;
  s.banner_position = position;
  s.banner_load = std::make_shared<BannerBridge>();
  ex.request(kNet, kPlacement, AdKind::Banner, s.banner_load);
}

void hide_ad() {
  Sdk& s = sdk();
  sdk_log(kNet, SdkWhat::hide, SdkFormat::banner);
  s.banner_visible = false;
  if (s.banner != 0) ad_exchange().set_banner_visible(kNet, s.banner_position, false);
}

}  // namespace fps::applovin
