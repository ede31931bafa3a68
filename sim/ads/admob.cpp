// The AdMob SDK over the simulated exchange. Each SDK object owns a link; the exchange holds
// the link weakly, and the link points back at its object only while that object lives and
// is not destroyed, so an event for a destroyed object goes nowhere.
//
// Limitations: banner views have no layout beyond their place on the exchange's banner list
// (network and position) and a visible flag; the medium rectangle is told apart from the
// banner by its size only. The reward of a watched video is always one "reward".

#include "platform/ads/admob.h"

#include <utility>

#include "platform/process_static.h"
#include "platform/result.h"
#include "sim/ads/ad_exchange.h"
#include "sim/ads/sdk_log.h"

namespace fps::admob {

const char* position_name(AdPosition position) {
  switch (position) {
    case AdPosition::Top: return "top";
    case AdPosition::Bottom: return "bottom";
    case AdPosition::TopLeft: return "top-left";
    case AdPosition::TopRight: return "top-right";
    case AdPosition::BottomLeft: return "bottom-left";
    case AdPosition::BottomRight: return "bottom-right";
    case AdPosition::Center: return "center";
  }
  FPS_ASSERT(false, "unknown AdMob position");
  return "";
}

namespace {

void note(SdkWhat what, SdkFormat format, const std::string& unit_id) {
  sdk_log(AdNetwork::AdMob, what, format, unit_id);
}

// The medium rectangle is the one 300 x 250 view; every other size counts as a banner.
SdkFormat format_of(AdSize size) {
  const AdSize rect = AdSize::medium_rectangle();
  return size.width == rect.width && size.height == rect.height ? SdkFormat::rectangle : SdkFormat::banner;
}

}  // namespace

namespace detail {

struct BannerLink final : AdEventSink {
  BannerView* owner = nullptr;  // cleared when the view goes
  std::weak_ptr<SimAdExchange> exchange;
  AdId on_list = 0;  // the banner this view put on the exchange's list, 0 when none
  bool destroyed = false;

  bool live() const { return owner != nullptr && !destroyed; }
  SdkFormat format() const { return format_of(owner->size_); }

  // Whether the exchange's banner at this view's place is still the one it put there (a newer
  // view at the same place replaces it).
  bool ours_on_list(SimAdExchange& ex) const {
    if (on_list == 0) return false;
    for (const BannerAd& banner : ex.banners()) {
      if (banner.ad == on_list) return true;
    }
    return false;
  }
  void take_off_list() {
    auto ex = exchange.lock();
    if (ex && ours_on_list(*ex)) ex->remove_banner(AdNetwork::AdMob, position_name(owner->position_));
    on_list = 0;
  }
  void apply_visibility() {
    auto ex = exchange.lock();
    if (ex && ours_on_list(*ex)) {
      ex->set_banner_visible(AdNetwork::AdMob, position_name(owner->position_), owner->visible_);
    }
  }

  void ad_loaded(AdId ad) override {
    auto ex = exchange.lock();
    if (!live() || !ex) {
      if (ex) ex->discard(ad);
      return;
    }
    const AdSize size = owner->size_;
    ex->show_banner(ad, position_name(owner->position_),
                    std::to_string(size.width) + "x" + std::to_string(size.height));
    on_list = ad;
    apply_visibility();
    note(SdkWhat::loaded, format(), owner->unit_id_);
    owner->on_loaded.raise();
  }
  void ad_failed(const std::string& error) override {
    if (!live()) return;
    note(SdkWhat::failed, format(), owner->unit_id_);
    owner->on_failed_to_load.raise(error);
  }
};

struct InterstitialLink final : AdEventSink {
  InterstitialAd* owner = nullptr;
  std::weak_ptr<SimAdExchange> exchange;
  AdId held = 0;  // the loaded ad, 0 when none
  bool destroyed = false;
  bool on_screen = false;

  bool live() const { return owner != nullptr && !destroyed; }
  void drop_held() {
    if (held == 0) return;
    if (auto ex = exchange.lock()) ex->discard(held);
    held = 0;
  }

  void ad_loaded(AdId ad) override {
    if (!live()) {
      if (auto ex = exchange.lock()) ex->discard(ad);
      return;
    }
    drop_held();
    held = ad;
    note(SdkWhat::loaded, SdkFormat::interstitial, owner->unit_id_);
    owner->on_loaded.raise();
  }
  void ad_failed(const std::string& error) override {
    if (!live()) return;
    note(SdkWhat::failed, SdkFormat::interstitial, owner->unit_id_);
    owner->on_failed_to_load.raise(error);
  }
  void ad_displayed() override {
    if (!live()) return;
    note(SdkWhat::displayed, SdkFormat::interstitial, owner->unit_id_);
    owner->on_opening.raise();
  }
  void ad_clicked() override {
    if (!live()) return;
    note(SdkWhat::clicked, SdkFormat::interstitial, owner->unit_id_);
    owner->on_leaving_application.raise();
  }
  void ad_closed(bool) override {
    on_screen = false;
    if (!live()) return;
    note(SdkWhat::closed, SdkFormat::interstitial, owner->unit_id_);
    owner->on_closed.raise();
  }
};

struct RewardedLink final : AdEventSink {
  RewardedVideo* owner = nullptr;
  std::weak_ptr<SimAdExchange> exchange;
  AdId held = 0;

  void ad_loaded(AdId ad) override {
    auto ex = exchange.lock();
    if (owner == nullptr) {
      if (ex) ex->discard(ad);
      return;
    }
    if (ex && held != 0) ex->discard(held);
    held = ad;
    note(SdkWhat::loaded, SdkFormat::video, owner->unit_id_);
    owner->on_loaded.raise();
  }
  void ad_failed(const std::string& error) override {
    if (owner == nullptr) return;
    note(SdkWhat::failed, SdkFormat::video, owner->unit_id_);
    owner->on_failed_to_load.raise(error);
  }
  void ad_displayed() override {
    if (owner == nullptr) return;
    note(SdkWhat::displayed, SdkFormat::video, owner->unit_id_);
    owner->on_opening.raise();
  }
  void ad_clicked() override {
    if (owner == nullptr) return;
    note(SdkWhat::clicked, SdkFormat::video, owner->unit_id_);
    owner->on_leaving_application.raise();
  }
  void ad_closed(bool watched_to_end) override {
    if (owner == nullptr) return;
    // The reward comes first, so a game that leaves the screen on close has already paid out.
    if (watched_to_end) {
      note(SdkWhat::rewarded, SdkFormat::video, owner->unit_id_);
      owner->on_rewarded.raise(Reward{"reward", 1});
    }
    note(SdkWhat::closed, SdkFormat::video, owner->unit_id_);
    owner->on_closed.raise();
  }
};

}  // namespace detail

// --- BannerView

BannerView::BannerView(std::string unit_id, AdSize size, AdPosition position)
    : unit_id_(std::move(unit_id)), size_(size), position_(position), link_(std::make_shared<detail::BannerLink>()) {
  link_->owner = this;
  link_->exchange = ad_exchange().weak_from_this();
}

// Quiet: a view released with its holder (or with the run) writes no line; destroy() does.
BannerView::~BannerView() {
  if (!link_->destroyed) link_->take_off_list();
  link_->owner = nullptr;
}

void BannerView::load(const AdRequest&) {
  note(SdkWhat::load, link_->format(), unit_id_);
  if (link_->destroyed) return;
  if (auto ex = link_->exchange.lock())
    ex->request(AdNetwork::AdMob, unit_id_, AdKind::Banner, link_,
                link_->format() == SdkFormat::rectangle ? AdFormat::Rectangle : AdFormat::Banner);
}

void BannerView::show() {
  note(SdkWhat::show, link_->format(), unit_id_);
  if (link_->destroyed) return;
  visible_ = true;
  link_->apply_visibility();
}

void BannerView::hide() {
  note(SdkWhat::hide, link_->format(), unit_id_);
  if (link_->destroyed) return;
  visible_ = false;
  link_->apply_visibility();
}

void BannerView::destroy() {
  note(SdkWhat::destroy, link_->format(), unit_id_);
  if (link_->destroyed) return;
  link_->take_off_list();
  link_->destroyed = true;
}

// --- InterstitialAd

InterstitialAd::InterstitialAd(std::string unit_id)
    : unit_id_(std::move(unit_id)), link_(std::make_shared<detail::InterstitialLink>()) {
  link_->owner = this;
  link_->exchange = ad_exchange().weak_from_this();
}

InterstitialAd::~InterstitialAd() {
  link_->drop_held();
  link_->owner = nullptr;
}

void InterstitialAd::load(const AdRequest&) {
  note(SdkWhat::load, SdkFormat::interstitial, unit_id_);
  if (link_->destroyed) return;
  if (auto ex = link_->exchange.lock()) ex->request(AdNetwork::AdMob, unit_id_, AdKind::Interstitial, link_);
}

bool InterstitialAd::is_loaded() const {
  if (link_->destroyed || link_->held == 0) return false;
  auto ex = link_->exchange.lock();
  return ex && ex->is_valid(link_->held);
}

void InterstitialAd::show() {
  note(SdkWhat::show, SdkFormat::interstitial, unit_id_);
  if (!is_loaded()) return;
  auto ex = link_->exchange.lock();
  if (ex->show(std::exchange(link_->held, 0), link_)) link_->on_screen = true;
}

bool InterstitialAd::on_screen() const { return link_->on_screen; }

void InterstitialAd::destroy() {
  note(SdkWhat::destroy, SdkFormat::interstitial, unit_id_);
  link_->drop_held();
  link_->destroyed = true;
}

// --- RewardedVideo

std::shared_ptr<RewardedVideo> RewardedVideo::shared() {
  static ProcessStatic<std::shared_ptr<RewardedVideo>> video;
  std::shared_ptr<RewardedVideo>& made = video.get();
  if (!made) made = std::shared_ptr<RewardedVideo>(new RewardedVideo());
  return made;
}

RewardedVideo::RewardedVideo() : link_(std::make_shared<detail::RewardedLink>()) {
  link_->owner = this;
  link_->exchange = ad_exchange().weak_from_this();
}

RewardedVideo::~RewardedVideo() {
  if (auto ex = link_->exchange.lock(); ex && link_->held != 0) ex->discard(link_->held);
  link_->owner = nullptr;
}

void RewardedVideo::load(const AdRequest&, const std::string& unit_id) {
  unit_id_ = unit_id;
  note(SdkWhat::load, SdkFormat::video, unit_id_);
  if (auto ex = link_->exchange.lock()) ex->request(AdNetwork::AdMob, unit_id_, AdKind::RewardedVideo, link_);
}

bool RewardedVideo::is_loaded() const {
  auto ex = link_->exchange.lock();
  return ex && link_->held != 0 && ex->is_valid(link_->held);
}

void RewardedVideo::show() {
  note(SdkWhat::show, SdkFormat::video, unit_id_);
  if (!is_loaded()) return;
  link_->exchange.lock()->show(std::exchange(link_->held, 0), link_);
}

}  // namespace fps::admob
