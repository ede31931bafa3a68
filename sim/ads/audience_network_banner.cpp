// The Audience Network banner view over the simulated exchange. The view owns a link; the
// exchange holds the link weakly, and the link points back at its view only while the view
// lives, so an event for a view that was destroyed or disposed goes nowhere.
//
// Limitations: impressions and clicks are never reported for banners; size is carried as a
// style word only; a banner that expires on screen stays there.

#include "platform/ads/audience_network_banner.h"

#include <algorithm>
#include <utility>

#include "sim/ads/ad_exchange.h"
#include "sim/ads/sdk_log.h"

namespace fps::audience_network {

namespace {

const char* position_name(AdPosition position) { return position == AdPosition::TOP ? "top" : "bottom"; }

const char* size_name(AdSize size) {
  switch (size) {
    case AdSize::BANNER_HEIGHT_50: return "height 50";
    case AdSize::BANNER_HEIGHT_90: return "height 90";
    case AdSize::RECTANGLE_HEIGHT_250: return "rectangle 250";
  }
  return "height 50";
}

}  // namespace

namespace detail {

struct BannerLink final : AdEventSink {
  AdView* owner = nullptr;                // cleared when the view goes
  std::weak_ptr<SimAdExchange> exchange;  // the exchange of the run the view was made in
  AdId held = 0;                          // a loaded banner not on screen yet, 0 when none
  AdId on_screen = 0;                     // the banner this view put on screen, 0 when none
  std::string position;                   // where on_screen sits
  bool disposed = false;
  bool has_view = false;
  Ref<SceneObject> view;

  bool live() const { return owner != nullptr && !disposed && (!has_view || view); }

  template <class Fn, class... Args>
  static void call(const Fn& handler, const Args&... args) {
    if (!handler) return;
    Fn copy = handler;  // the handler may replace itself or destroy the view while it runs
    copy(args...);
  }

  void drop_held() {
    if (held == 0) return;
    if (auto ex = exchange.lock()) ex->discard(held);
    held = 0;
  }

  // Takes this view's banner off the screen, unless another view has replaced it there.
  void take_off_screen() {
    if (on_screen == 0) return;
    if (auto ex = exchange.lock()) {
      const auto& banners = ex->banners();
      const bool ours = std::any_of(banners.begin(), banners.end(), [&](const BannerAd& b) {
        return b.ad == on_screen && b.network == AdNetwork::AudienceNetwork;
      });
      if (ours) ex->remove_banner(AdNetwork::AudienceNetwork, position);
    }
    on_screen = 0;
  }

  void ad_loaded(AdId filled) override {
    if (!live()) {
      if (auto ex = exchange.lock()) ex->discard(filled);
      return;
    }
    sdk_log(AdNetwork::AudienceNetwork, SdkWhat::loaded, SdkFormat::banner, owner->placement_id());
    drop_held();
    held = filled;
    call(owner->on_loaded);
  }
  void ad_failed(const std::string& error) override {
    if (!live()) return;
    sdk_log(AdNetwork::AudienceNetwork, SdkWhat::failed, SdkFormat::banner, owner->placement_id());
    call(owner->on_failed, error);
  }
};

}  // namespace detail

AdView::AdView(std::string placement_id, AdSize size)
    : placement_id_(std::move(placement_id)), size_(size), link_(std::make_shared<detail::BannerLink>()) {
  link_->owner = this;
  link_->exchange = ad_exchange().weak_from_this();
}

AdView::~AdView() {
  if (!link_->disposed) {
    link_->drop_held();
    link_->take_off_screen();
  }
  link_->owner = nullptr;
}

void AdView::register_for_ad_view(const Ref<SceneObject>& view) {
  link_->has_view = true;
  link_->view = view;
}

void AdView::load_ad() {
  if (link_->disposed) return;
  sdk_log(AdNetwork::AudienceNetwork, SdkWhat::load, SdkFormat::banner, placement_id_);
  if (auto ex = link_->exchange.lock()) {
    ex->request(AdNetwork::AudienceNetwork, placement_id_, AdKind::Banner, link_);
  }
}

bool AdView::show(AdPosition position) {
  if (link_->disposed) return false;
  auto ex = link_->exchange.lock();
  if (!ex) return false;
  if (link_->held != 0 && ex->is_valid(link_->held)) {
    sdk_log(AdNetwork::AudienceNetwork, SdkWhat::show, SdkFormat::banner, placement_id_);
    link_->take_off_screen();
    const AdId ad = std::exchange(link_->held, 0);
    ex->show_banner(ad, position_name(position), size_name(size_));
    link_->on_screen = ad;
    link_->position = position_name(position);
    return true;
  }
  // Already on screen: it stays where it was put.
  if (link_->on_screen == 0) return false;
  sdk_log(AdNetwork::AudienceNetwork, SdkWhat::show, SdkFormat::banner, placement_id_);
  return true;
}

void AdView::dispose() {
  if (link_->disposed) return;
  sdk_log(AdNetwork::AudienceNetwork, SdkWhat::destroy, SdkFormat::banner, placement_id_);
  link_->drop_held();
  link_->take_off_screen();
  link_->disposed = true;
}

bool AdView::is_valid() const { return !link_->disposed; }

}  // namespace fps::audience_network
