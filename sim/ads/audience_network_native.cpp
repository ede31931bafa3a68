// The Audience Network's native and native banner ads over the simulated exchange. The
// exchange decides whether a request fills; this file adds what a native ad does after that:
// its texts, the media arriving a while after the loaded event, the impression, and clicks
// from taps on the ad's clickable areas. Each ad object owns a link; the exchange and the
// per-run native state hold links weakly, and a link points back at its ad only while that
// ad lives, so an event for an ad that was destroyed or disposed goes nowhere.
//
// Limitations: no video media, no ad rendering beyond small generated pictures handed to the
// views, no viewability (an impression needs only the media and registered areas, whether
// or not the panel is on screen), and a click opens nothing.

#include "sim/ads/audience_network_native.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/ads/audience_network_native.h"
#include "platform/input.h"
#include "platform/process_static.h"
#include "runtime/runtime.h"
#include "runtime/ui_system.h"
#include "sim/ads/ad_exchange.h"
#include "sim/ads/sdk_log.h"

namespace fps {
namespace {

// What the network shows when no creative is scripted, picked by ad id.
const std::array<NativeCreative, 4> kStockCreatives{{
    {"Castle Builder Saga", "2.4M people play this", "Build your kingdom, brick by brick, and defend it at night.",
     "Sponsored", "Install Now"},
    {"Ocean Run 3D", "Played by 800K friends", "Dash across the waves and dodge the sharks. Free to play.", "Sponsored",
     "Play Game"},
    {"Pocket Chef", "4.6 stars on the store", "Cook 300 recipes from around the world in minutes a day.", "Sponsored",
     "Download"},
    {"Sky Racer", "Most popular this week", "Race jets through canyons and unlock 40 planes.", "Sponsored",
     "Learn More"},
}};

// A small picture made from the ad id: a two-colour gradient with a light block in the
// middle, so two ads are told apart in a window and every run draws the same.
std::shared_ptr<const Texture> make_picture(std::uint64_t seed, int width, int height) {
  auto texture = std::make_shared<Texture>();
  texture->width = width;
  texture->height = height;
  texture->rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  const std::uint8_t r = static_cast<std::uint8_t>(60 + (seed * 53) % 160);
  const std::uint8_t g = static_cast<std::uint8_t>(60 + (seed * 97) % 160);
  const std::uint8_t b = static_cast<std::uint8_t>(60 + (seed * 31) % 160);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool block = x > width / 3 && x < 2 * width / 3 && y > height / 3 && y < 2 * height / 3;
      const int shade = 255 * y / std::max(1, height - 1);
      std::uint8_t* p =
          &texture->rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
                         4];
      p[0] = block ? 240 : static_cast<std::uint8_t>((r * (255 - shade) + b * shade) / 255);
      p[1] = block ? 240 : static_cast<std::uint8_t>((g * (255 - shade) + r * shade) / 255);
      p[2] = block ? 240 : static_cast<std::uint8_t>((b * (255 - shade) + g * shade) / 255);
      p[3] = 255;
    }
  }
  return texture;
}

}  // namespace

namespace audience_network::detail {

struct NativeLink final : AdEventSink {
  NativeAdBase* owner = nullptr;        // cleared when the ad object goes
  std::weak_ptr<NativeLink> weak_self;  // for events this link queues about itself
  std::weak_ptr<SimAdExchange> exchange;
  std::string placement_id;
  bool banner = false;  // a native banner ad: no cover picture
  bool asked = false;
  bool disposed = false;
  bool has_object = false;
  Ref<SceneObject> object;
  AdId ad = 0;  // the ad held, 0 before it loads
  bool loaded = false;
  bool media_in = false;
  bool impression_queued = false;
  NativeCreative creative;
  std::shared_ptr<const Texture> icon;
  std::shared_ptr<const Texture> cover;
  std::vector<Ref<RectTransform>> areas;

  bool live() const { return owner != nullptr && !disposed && (!has_object || object); }

  template <class Fn, class... Args>
  static void call(const Fn& handler, const Args&... args) {
    if (!handler) return;
    Fn copy = handler;  // the handler may replace itself or destroy the ad while it runs
    copy(args...);
  }

  void note(SdkWhat what) const { sdk_log(AdNetwork::AudienceNetwork, what, SdkFormat::native, placement_id); }

  void ad_loaded(AdId filled) override;
  void ad_failed(const std::string& error) override {
    if (!live()) return;
    note(SdkWhat::failed);
    call(owner->on_failed, error);
  }

  // Hands the pictures to the registered views that want them.
  void draw() {
    if (!media_in) return;
    for (const auto& area : areas) {
      RectTransform* rect = area.get();
      if (rect == nullptr) continue;
      SceneObject& view = rect->object();
      std::shared_ptr<const Texture> picture;
      if (auto media = view.get_component<MediaView>(); media && !banner) {
        media->texture = cover;
        picture = cover;
      }
      if (auto icon_view = view.get_component<AdIconView>()) {
        icon_view->texture = icon;
        picture = icon;
      }
      if (auto raw = view.get_component<RawImage>(); raw && picture) raw->texture = picture;
    }
  }

  // Takes this ad's pictures out of the views it drew into (a view another ad drew into
  // since keeps that one's).
  void undraw() {
    for (const auto& area : areas) {
      RectTransform* rect = area.get();
      if (rect == nullptr) continue;
      SceneObject& view = rect->object();
      auto clear = [](std::shared_ptr<const Texture>& slot, const std::shared_ptr<const Texture>& mine) {
        if (mine && slot == mine) slot.reset();
      };
      if (auto media = view.get_component<MediaView>()) clear(media->texture, cover);
      if (auto icon_view = view.get_component<AdIconView>()) clear(icon_view->texture, icon);
      if (auto raw = view.get_component<RawImage>()) {
        clear(raw->texture, cover);
        clear(raw->texture, icon);
      }
    }
  }

  void drop_held() {
    if (ad == 0) return;
    if (auto ex = exchange.lock()) ex->discard(ad);
    ad = 0;
  }

  // Whether any of its areas is on screen (an active, enabled view).
  bool shown() const {
    return std::any_of(areas.begin(), areas.end(), [](const Ref<RectTransform>& area) {
      const RectTransform* rect = area.get();
      return rect != nullptr && rect->is_active_and_enabled();
    });
  }

  // Whether a tap at `point` (reference units) lands on one of the live areas.
  bool hit(Vec2 point) const {
    return std::any_of(areas.begin(), areas.end(), [&](const Ref<RectTransform>& area) {
      const RectTransform* rect = area.get();
      return rect != nullptr && rect->is_active_and_enabled() && rect->screen_rect().contains(point);
    });
  }
};

}  // namespace audience_network::detail

namespace {

using audience_network::detail::NativeLink;

// The per-run side of native ads: the settings, the media and impression events still to
// come, and the ads that may be clicked. Polled at the start of every frame, after the
// exchange (its loaded events come first).
struct NativeSdk {
  enum class Kind { Media, Impression };
  struct Pending {
    double due = 0;      // real time
    long queued_in = 0;  // frame: delivered only in a later one
    Kind kind = Kind::Media;
    std::weak_ptr<NativeLink> link;
  };

  NativeAdSettings settings;
  std::vector<Pending> pending;
  std::vector<std::weak_ptr<NativeLink>> clickable;  // in registration order
  std::uint64_t creatives_served = 0;

  static Runtime& runtime() {
    Runtime* rt = Runtime::current();
    FPS_ASSERT(rt != nullptr, "native ads need a running runtime");
    return *rt;
  }

  void queue(Kind kind, const std::shared_ptr<NativeLink>& link, double delay) {
    Runtime& rt = runtime();
    pending.push_back(Pending{rt.real_time() + std::max(0.0, delay), rt.frame_count(), kind, link});
  }

  void queue_impression_if_ready(const std::shared_ptr<NativeLink>& link) {
    if (link->impression_queued || !link->media_in || link->areas.empty()) return;
    link->impression_queued = true;
    queue(Kind::Impression, link, settings.impression_delay);
  }

  NativeCreative next_creative() {
    if (!settings.creatives.empty()) {
      NativeCreative next = std::move(settings.creatives.front());
      settings.creatives.pop_front();
      return next;
    }
    return kStockCreatives[creatives_served++ % kStockCreatives.size()];
  }

  void poll() {
    Runtime& rt = runtime();
    const double now = rt.real_time();
    const long frame = rt.frame_count();
    std::vector<Pending> due;
    auto split = std::stable_partition(pending.begin(), pending.end(),
                                       [&](const Pending& p) { return p.due > now || p.queued_in >= frame; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(pending.end()));
    pending.erase(split, pending.end());
    std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) { return a.due < b.due; });
    for (const Pending& event : due) {
      std::shared_ptr<NativeLink> link = event.link.lock();
      if (!link || !link->live()) continue;
      if (event.kind == Kind::Media) {
        link->media_in = true;
        link->note(SdkWhat::media);
        link->draw();
        queue_impression_if_ready(link);
        NativeLink::call(link->owner->on_media_downloaded);
      } else {
        link->note(SdkWhat::displayed);
        if (auto ex = link->exchange.lock()) ex->book_impression(link->ad);
        NativeLink::call(link->owner->on_impression);
      }
    }
    deliver_clicks(rt);
  }

  // A tap on a live clickable area of an ad whose media is in is a click on that ad; a tap
  // over two ads goes to the one whose areas were registered last (it was laid out later).
  void deliver_clicks(Runtime& rt) {
    std::erase_if(clickable, [](const std::weak_ptr<NativeLink>& weak) {
      auto link = weak.lock();
      return !link || !link->live();
    });
    // The market counts a seen panel's seconds only while it is on screen.
    for (const auto& weak : clickable) {
      auto link = weak.lock();
      if (auto ex = link->exchange.lock(); ex && link->ad != 0) ex->set_native_visible(link->ad, link->shown());
    }
    if (clickable.empty()) return;
    const std::vector<ScreenPoint>& taps = input().taps();
    for (ScreenPoint tap : taps) {
      const Vec2 point = rt.ui().to_reference(tap);
      // A copy: a click handler may register areas (of this ad or a new one) while it runs.
      const std::vector<std::weak_ptr<NativeLink>> candidates = clickable;
      for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        std::shared_ptr<NativeLink> link = it->lock();
        if (!link || !link->live() || !link->media_in || !link->hit(point)) continue;
        link->note(SdkWhat::clicked);
        if (auto ex = link->exchange.lock()) ex->book_click(link->ad);
        NativeLink::call(link->owner->on_clicked);
        break;
      }
    }
  }
};

NativeSdk& native_sdk() {
  static ProcessStatic<std::shared_ptr<NativeSdk>> state;
  std::shared_ptr<NativeSdk>& made = state.get();
  if (!made) {
    ad_exchange();  // its poller first: loaded events come before the media they lead to
    made = std::make_shared<NativeSdk>();
    NativeSdk::runtime().add_poller([weak = std::weak_ptr<NativeSdk>(made)] {
      if (auto live = weak.lock()) live->poll();
    });
  }
  return *made;
}

}  // namespace

NativeAdSettings& native_ad_settings() { return native_sdk().settings; }

namespace audience_network {

void detail::NativeLink::ad_loaded(AdId filled) {
  if (!live()) {
    if (auto ex = exchange.lock()) ex->discard(filled);
    return;
  }
  NativeSdk& sdk = native_sdk();
  drop_held();
  ad = filled;
  loaded = true;
  creative = sdk.next_creative();
  icon = make_picture(filled, 64, 64);
  if (!banner) cover = make_picture(filled * 7 + 3, 320, 180);
  note(SdkWhat::loaded);

  auto found = sdk.settings.media_delay_for.find(placement_id);
  const double delay = found != sdk.settings.media_delay_for.end() ? found->second : sdk.settings.media_delay;
  // The exchange holds this link alive through the call.
  if (delay >= 0) sdk.queue(NativeSdk::Kind::Media, weak_self.lock(), delay);
  call(owner->on_loaded);
}

// --- AdChoices

void AdChoices::set_ad(const NativeAdBase& ad) {
  ad_ = ad.link_;
  if (auto label = get_component<Text>()) label->text = kLabel;
}

bool AdChoices::is_bound() const {
  auto link = ad_.lock();
  return link && link->owner != nullptr && !link->disposed;
}

// --- NativeAdBase

NativeAdBase::NativeAdBase(std::string placement_id, Format format)
    : placement_id_(std::move(placement_id)), link_(std::make_shared<detail::NativeLink>()) {
  native_sdk();  // makes the exchange and registers the pollers
  link_->owner = this;
  link_->weak_self = link_;
  link_->exchange = ad_exchange().weak_from_this();
  link_->placement_id = placement_id_;
  link_->banner = format == Format::NativeBanner;
}

NativeAdBase::~NativeAdBase() {
  if (!link_->disposed) {
    link_->drop_held();
    link_->undraw();
  }
  link_->owner = nullptr;
}

void NativeAdBase::register_game_object(const Ref<SceneObject>& object) {
  link_->has_object = true;
  link_->object = object;
}

void NativeAdBase::load_ad() {
  link_->note(SdkWhat::load);
  if (link_->disposed || link_->asked) return;
  link_->asked = true;
  if (auto ex = link_->exchange.lock()) {
    ex->request(AdNetwork::AudienceNetwork, placement_id_, AdKind::Native, link_);
  }
}

void NativeAdBase::register_clickable_areas(const std::vector<Ref<RectTransform>>& areas) {
  link_->note(SdkWhat::show);
  if (link_->disposed) return;
  link_->undraw();
  link_->areas = areas;
  link_->draw();
  NativeSdk& sdk = native_sdk();
  const bool listed = std::any_of(sdk.clickable.begin(), sdk.clickable.end(),
                                  [&](const std::weak_ptr<detail::NativeLink>& w) { return w.lock() == link_; });
  if (!listed) sdk.clickable.push_back(link_);
  sdk.queue_impression_if_ready(link_);
}

bool NativeAdBase::is_valid() const {
  if (link_->disposed || link_->ad == 0) return false;
  auto ex = link_->exchange.lock();
  return ex && ex->is_valid(link_->ad);
}

bool NativeAdBase::is_media_downloaded() const { return link_->media_in && !link_->disposed; }

void NativeAdBase::dispose() {
  link_->note(SdkWhat::destroy);
  if (link_->disposed) return;
  link_->drop_held();
  link_->undraw();
  link_->disposed = true;
}

bool NativeAdBase::is_disposed() const { return link_->disposed; }

std::string NativeAdBase::advertiser_name() const { return link_->creative.advertiser_name; }
std::string NativeAdBase::sponsored_translation() const { return link_->creative.sponsored; }
std::string NativeAdBase::call_to_action() const { return link_->creative.call_to_action; }
std::shared_ptr<const Texture> NativeAdBase::icon() const { return link_->media_in ? link_->icon : nullptr; }

NativeAd::NativeAd(std::string placement_id) : NativeAdBase(std::move(placement_id), Format::Native) {}

std::string NativeAd::social_context() const { return link().creative.social_context; }
std::string NativeAd::body() const { return link().creative.body; }
std::shared_ptr<const Texture> NativeAd::cover() const { return link().media_in ? link().cover : nullptr; }

NativeBannerAd::NativeBannerAd(std::string placement_id)
    : NativeAdBase(std::move(placement_id), Format::NativeBanner) {}

}  // namespace audience_network
}  // namespace fps
