// The Audience Network SDK over the simulated exchange. Each ad object owns a link; the
// exchange holds the link weakly, and the link points back at its ad object only while that
// object lives, so an event for an ad that was destroyed or disposed goes nowhere.

#include "platform/ads/audience_network.h"

#include <utility>

#include "sim/ads/ad_exchange.h"
#include "sim/ads/sdk_log.h"

namespace fps::audience_network {

namespace detail {

struct AdLink final : AdEventSink {
  FullScreenAd* owner = nullptr;          // cleared when the ad object goes
  std::weak_ptr<SimAdExchange> exchange;  // the exchange of the run the ad was made in
  AdKind kind = AdKind::Interstitial;
  AdId ad = 0;  // the ad held, 0 when none
  bool disposed = false;
  bool has_view = false;
  Ref<SceneObject> view;

  // Whether events still reach the ad object.
  bool live() const { return owner != nullptr && !disposed && (!has_view || view); }

  void note(SdkWhat what, const std::string& placement_id) const {
    sdk_log(AdNetwork::AudienceNetwork, what,
            kind == AdKind::RewardedVideo ? SdkFormat::video : SdkFormat::interstitial, placement_id);
  }

  // Calls a copy: the handler may replace itself or destroy the ad object while it runs.
  template <class Fn, class... Args>
  static void call(const Fn& handler, const Args&... args) {
    if (!handler) return;
    Fn copy = handler;
    copy(args...);
  }

  void drop_held() {
    if (ad == 0) return;
    if (auto ex = exchange.lock()) ex->discard(ad);
    ad = 0;
  }

  void ad_loaded(AdId filled) override {
    if (!live()) {
      if (auto ex = exchange.lock()) ex->discard(filled);
      return;
    }
    drop_held();
    ad = filled;
    note(SdkWhat::loaded, owner->placement_id_);
    call(owner->on_loaded);
  }
  void ad_failed(const std::string& error) override {
    if (!live()) return;
    note(SdkWhat::failed, owner->placement_id_);
    call(owner->on_failed, error);
  }
  void ad_displayed() override {
    if (!live()) return;
    note(SdkWhat::displayed, owner->placement_id_);
    call(owner->on_impression);
  }
  void ad_clicked() override {
    if (!live()) return;
    note(SdkWhat::clicked, owner->placement_id_);
    call(owner->on_clicked);
  }
  void ad_closed(bool watched_to_end) override {
    // The placement id is copied: the completion handler may destroy the ad object.
    const std::string placement_id = live() ? owner->placement_id_ : std::string();
    if (watched_to_end && live() && kind == AdKind::RewardedVideo) {
      note(SdkWhat::rewarded, placement_id);
      owner->watched_to_end();
    }
    // The completion handler may have destroyed the ad object: ask again.
    if (!live()) return;
    note(SdkWhat::closed, placement_id);
    call(owner->on_closed);
  }
};

}  // namespace detail

FullScreenAd::FullScreenAd(std::string placement_id, Format format)
    : placement_id_(std::move(placement_id)), link_(std::make_shared<detail::AdLink>()) {
  link_->owner = this;
  link_->exchange = ad_exchange().weak_from_this();
  link_->kind = format == Format::RewardedVideo ? AdKind::RewardedVideo : AdKind::Interstitial;
}

FullScreenAd::~FullScreenAd() {
  link_->drop_held();
  link_->owner = nullptr;
}

void FullScreenAd::register_for_ad_view(const Ref<SceneObject>& view) {
  link_->has_view = true;
  link_->view = view;
}

void FullScreenAd::load_ad() {
  link_->note(SdkWhat::load, placement_id_);
  if (link_->disposed) return;
  if (auto ex = link_->exchange.lock()) {
    ex->request(AdNetwork::AudienceNetwork, placement_id_, link_->kind, link_);
  }
}

bool FullScreenAd::is_valid() const {
  if (link_->disposed || link_->ad == 0) return false;
  auto ex = link_->exchange.lock();
  return ex && ex->is_valid(link_->ad);
}

bool FullScreenAd::show() {
  link_->note(SdkWhat::show, placement_id_);
  if (!is_valid()) return false;
  auto ex = link_->exchange.lock();
  const AdId ad = std::exchange(link_->ad, 0);
  return ex->show(ad, link_);
}

void FullScreenAd::dispose() {
  link_->note(SdkWhat::destroy, placement_id_);
  link_->drop_held();
  link_->disposed = true;
}

InterstitialAd::InterstitialAd(std::string placement_id)
    : FullScreenAd(std::move(placement_id), Format::Interstitial) {}

RewardedVideoAd::RewardedVideoAd(std::string placement_id)
    : FullScreenAd(std::move(placement_id), Format::RewardedVideo) {}

void RewardedVideoAd::watched_to_end() { detail::AdLink::call(on_complete); }

}  // namespace fps::audience_network
