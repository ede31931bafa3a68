// The engine vendor's ad network over the simulated exchange. The SDK's state is per run: the
// game id, and per placement the ad it holds, the fetch in flight and when a failed fetch is
// tried again.
//
// Fetching, as the real SDK does it, by itself: every placement is fetched at initialize();
// the next ad of a placement is fetched as soon as its shown ad ends (finished, skipped or
// failed); an expired ad, and a failed fetch once kRetrySeconds of real time have passed, are
// fetched again the next time the game asks whether the placement is ready or shows it.
//
// Limitations: the game's placements are the two of kPlacements ("video", skippable, and
// "rewardedVideo"); any other id is never ready and its show fails. The game id is recorded
// but changes nothing (any non-empty id serves; an empty one leaves the SDK uninitialised),
// and test mode changes nothing but the log. The network is supported on Android and iOS.

#include "platform/ads/unity_ads.h"

#include <memory>
#include <utility>
#include <vector>

#include "platform/device.h"
#include "platform/log.h"
#include "platform/process_static.h"
#include "platform/time.h"
#include "sim/ads/ad_exchange.h"
#include "sim/ads/sdk_handlers.h"
#include "sim/ads/sdk_log.h"

namespace fps::unity_ads {
namespace {

constexpr AdNetwork kNet = AdNetwork::UnityAds;
constexpr double kRetrySeconds = 30;  // real time before a failed fetch is tried again

struct PlacementInfo {
  const char* id;
  AdKind kind;
};
constexpr PlacementInfo kPlacements[] = {{"video", AdKind::Interstitial}, {"rewardedVideo", AdKind::RewardedVideo}};
constexpr int kPlacementCount = 2;

SdkFormat sdk_format_of(AdKind kind) {
  return kind == AdKind::RewardedVideo ? SdkFormat::video : SdkFormat::interstitial;
}

struct LoadBridge final : AdEventSink {
  int placement = 0;
  void ad_loaded(AdId ad) override;
  void ad_failed(const std::string& error) override;
};

struct ShowBridge final : AdEventSink {
  int placement = -1;        // index in kPlacements; -1: a placement the game does not have
  std::string placement_id;  // as the game asked for it
  std::function<void(ShowResult)> callback;
  void note(SdkWhat what) const;
  void ad_displayed() override;
  void ad_clicked() override;
  void ad_closed(bool watched_to_end) override;
  void ad_show_failed(const std::string& error) override;
  void end(ShowResult result);
};

struct Placement {
  AdId held = 0;
  std::shared_ptr<LoadBridge> loading;  // the fetch in flight
  double retry_at = -1;                 // real time after which a failed fetch is retried; < 0: none due
};

struct Sdk {
  bool initialized = false;
  bool test_mode = false;
  std::string game_id;
  Placement placements[kPlacementCount];
  std::vector<std::shared_ptr<ShowBridge>> shows;  // owners: the exchange holds them weakly
};

Sdk& sdk() {
  static ProcessStatic<std::shared_ptr<Sdk>> state;
  std::shared_ptr<Sdk>& made = state.get();
  if (!made) made = std::make_shared<Sdk>();
  return *made;
}

int placement_index(const std::string& placement_id) {
  for (int i = 0; i < kPlacementCount; ++i) {
    if (placement_id == kPlacements[i].id) return i;
  }
  return -1;
}

void note(SdkWhat what, int placement) {
  sdk_log(kNet, what, sdk_format_of(kPlacements[placement].kind), kPlacements[placement].id);
}

void fetch(int index) {
  Placement& p = sdk().placements[index];
  note(SdkWhat::load, index);
  p.retry_at = -1;
  p.loading = std::make_shared<LoadBridge>();
  p.loading->placement = index;
  ad_exchange().request(kNet, kPlacements[index].id, kPlacements[index].kind, p.loading);
}

// The SDK's own fetching: a placement with nothing held and nothing on its way is fetched,
// unless a failed fetch is still waiting out its retry time.
void keep_fetched(int index) {
  Sdk& s = sdk();
  if (!s.initialized) return;
  Placement& p = s.placements[index];
  if (ad_exchange().is_valid(p.held) || p.loading) return;
  if (p.retry_at >= 0 && real_time() < p.retry_at) return;
  fetch(index);
}

void LoadBridge::ad_loaded(AdId ad) {
  Placement& p = sdk().placements[placement];
  if (p.loading.get() != this) {
    ad_exchange().discard(ad);
    return;
  }
  auto keep = std::move(p.loading);  // the exchange holds this bridge through this call
  ad_exchange().discard(p.held);
  p.held = ad;
  note(SdkWhat::loaded, placement);
}

void LoadBridge::ad_failed(const std::string&) {
  Placement& p = sdk().placements[placement];
  if (p.loading.get() != this) return;
  auto keep = std::move(p.loading);
  p.retry_at = real_time() + kRetrySeconds;
  note(SdkWhat::failed, placement);
}

void ShowBridge::note(SdkWhat what) const {
  const AdKind kind = placement < 0 ? AdKind::Interstitial : kPlacements[placement].kind;
  sdk_log(kNet, what, sdk_format_of(kind), placement_id);
}

void ShowBridge::ad_displayed() { note(SdkWhat::displayed); }
void ShowBridge::ad_clicked() { note(SdkWhat::clicked); }

void ShowBridge::ad_closed(bool watched_to_end) {
  // Only a rewarded placement watched to the end earns its reward.
  if (watched_to_end && kPlacements[placement].kind == AdKind::RewardedVideo) note(SdkWhat::rewarded);
  note(SdkWhat::closed);
  end(watched_to_end ? ShowResult::Finished : ShowResult::Skipped);
}

void ShowBridge::ad_show_failed(const std::string&) {
  note(SdkWhat::failed);
  end(ShowResult::Failed);
}

void ShowBridge::end(ShowResult result) {
  std::shared_ptr<ShowBridge> keep = take_owned(sdk().shows, this);
  std::function<void(ShowResult)> callback = std::move(this->callback);
  if (placement >= 0) keep_fetched(placement);  // the next ad of this placement
  if (callback) callback(result);
}

}  // namespace

bool is_supported() {
  const RuntimePlatform platform = device().platform();
  return platform == RuntimePlatform::Android || platform == RuntimePlatform::IPhonePlayer;
}

void initialize(const std::string& game_id, bool test_mode) {
  Sdk& s = sdk();
  if (s.initialized) {
    log("[sim] unityad is already initialised");
    return;
  }
  if (game_id.empty()) {
    log("[sim] unityad not initialised: no game id");
    return;
  }
  s.initialized = true;
  s.game_id = game_id;
  s.test_mode = test_mode;
  log("[sim] unityad initialised with game id " + mask_secret(game_id) + ", test mode " + (test_mode ? "on" : "off"));
  for (int i = 0; i < kPlacementCount; ++i) keep_fetched(i);
}

bool is_initialized() { return sdk().initialized; }

bool is_ready(const std::string& placement_id) {
  const int index = placement_index(placement_id);
  if (index < 0 || !sdk().initialized) return false;
  keep_fetched(index);
  return ad_exchange().is_valid(sdk().placements[index].held);
}

void show(const std::string& placement_id, ShowOptions options) {
  Sdk& s = sdk();
  const int index = placement_index(placement_id);
  auto bridge = std::make_shared<ShowBridge>();
  bridge->placement = index;
  bridge->placement_id = placement_id;
  bridge->callback = std::move(options.result_callback);
  s.shows.push_back(bridge);
  bridge->note(SdkWhat::show);
  if (index < 0 || !s.initialized || !ad_exchange().is_valid(s.placements[index].held)) {
    ad_exchange().fail_show(bridge, index < 0 ? "no such placement" : "not ready");
    return;
  }
  ad_exchange().show(std::exchange(s.placements[index].held, 0), bridge);
}

}  // namespace fps::unity_ads
