/*
 * Simulates the ad networks: it decides whether a request fills, holds filled ads until they are
 * shown or expire, and keeps books per network and format. Requests and screen changes don't call
 * a sink directly; they queue events, and poll delivers those that are due, so a caller never
 * hears its result inside its own call. A fill gets its ad id only in poll, and that id is what
 * the show, banner and native calls take. Full-screen ads live on a stack whose last entry is the
 * top one. The shared exchange is made on first use and needs a running runtime, which polls it.
 */
#include "sim/ads/ad_exchange.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/process_static.h"
#include "platform/result.h"
#include "runtime/runtime.h"

namespace fps {
namespace {

// A network's draws come from a stream of its own, so adding requests for one network never
// changes what another one fills.
std::uint64_t network_seed(std::uint64_t seed, AdNetwork network) {
  // The product wraps modulo 2^64, which is well defined for unsigned values. With seed 0 the
  // product is 0 and the network's value plus one remains, so the networks still get different,
  // nonzero seeds.
  return seed * 0x9e3779b97f4a7c15ULL + static_cast<std::uint64_t>(network) + 1;
}

// Uniform in [0, 1) from the top 53 bits: fill rate 1 always fills, 0 never does.
double unit_draw(RandomSource& random) { return static_cast<double>(random.next() >> 11) * (1.0 / 9007199254740992.0); }

// Guards the lookups in networks_ and books_, which index by this value without a bounds check of
// their own.
int index_of(AdNetwork network) {
  int index = static_cast<int>(network);
  FPS_ASSERT(index >= 0 && index < kAdNetworkCount, "unknown ad network");
  return index;
}

}  // namespace

// The switch has no default, so the assert is reached only by a value that matches none of the
// cases; the return after it just gives the function a result.
KeywordNetwork keyword_network(AdNetwork network) {
  switch (network) {
    case AdNetwork::AudienceNetwork: return KeywordNetwork::AudienceNetwork;
    case AdNetwork::StartApp: return KeywordNetwork::StartApp;
    case AdNetwork::AdMob: return KeywordNetwork::AdMob;
    case AdNetwork::UnityAds: return KeywordNetwork::UnityAds;
    case AdNetwork::AdColony: return KeywordNetwork::AdColony;
    case AdNetwork::AppLovin: return KeywordNetwork::AppLovin;
    case AdNetwork::IronSource: return KeywordNetwork::IronSource;
    case AdNetwork::Chartboost: return KeywordNetwork::Chartboost;
  }
  FPS_ASSERT(false, "unknown ad network");
  return KeywordNetwork::AdMob;
}

const char* network_key(AdNetwork network) {
  // The table's keywords are literals, so their views end in a NUL.
  return network_keyword(keyword_network(network)).keyword.data();
}

// Tries each value from 0 to kAdNetworkCount - 1, so the enum's values must stay contiguous from
// 0. The match is exact, including case, and an unknown keyword gives nullopt.
std::optional<AdNetwork> network_of_key(std::string_view keyword) {
  for (int i = 0; i < kAdNetworkCount; ++i) {
    const auto network = static_cast<AdNetwork>(i);
    if (network_keyword(keyword_network(network)).keyword == keyword) return network;
  }
  return std::nullopt;
}

const char* kind_name(AdKind kind) {
  switch (kind) {
    case AdKind::Interstitial: return "interstitial";
    case AdKind::RewardedVideo: return "rewarded video";
    case AdKind::Banner: return "banner";
    case AdKind::Native: return "native";
  }
  FPS_ASSERT(false, "unknown ad kind");
  return "";
}

// The position in kAdFormats is the index used for the names, the per-format fill rates and
// latencies, and the columns of books_.
int format_index(AdFormat format) {
  for (int i = 0; i < kAdFormatCount; ++i) {
    if (kAdFormats[i] == format) return i;
  }
  FPS_ASSERT(false, "unknown ad format");
  return 0;
}

const char* format_name(AdFormat format) {
  // In the order of kAdFormats: reordering one without the other would swap names here and in
  // format_of_name, which searches through this function.
  static constexpr const char* kNames[kAdFormatCount] = {"interstitial", "video", "banner", "rectangle", "native"};
  return kNames[format_index(format)];
}

std::optional<AdFormat> format_of_name(std::string_view name) {
  for (AdFormat format : kAdFormats) {
    if (name == format_name(format)) return format;
  }
  return std::nullopt;
}

// The format a request is counted under when the caller names none. No kind maps to the rectangle,
// so a request for one has to pass its format explicitly.
AdFormat format_of(AdKind kind) {
  switch (kind) {
    case AdKind::Interstitial: return AdFormat::Interstitial;
    case AdKind::RewardedVideo: return AdFormat::RewardedVideo;
    case AdKind::Banner: return AdFormat::Banner;
    case AdKind::Native: return AdFormat::Native;
  }
  FPS_ASSERT(false, "unknown ad kind");
  return AdFormat::Interstitial;
}

// networks_ gets its full size in the initializer list because set_seed indexes into it.
SimAdExchange::SimAdExchange(Runtime& runtime, std::uint64_t seed) : runtime_(&runtime), networks_(kAdNetworkCount) {
  set_seed(seed);
}

NetworkSettings& SimAdExchange::network_settings(AdNetwork network) { return state(network).settings; }

// Restarts each network's draws from the beginning; settings, scripts and books stay as they are.
void SimAdExchange::set_seed(std::uint64_t seed) {
  for (int i = 0; i < kAdNetworkCount; ++i) {
    networks_[i].random = RandomSource(network_seed(seed, static_cast<AdNetwork>(i)));
  }
}

// Adds to the end of what is already queued; decide takes one outcome per request from the front.
void SimAdExchange::script(AdNetwork network, std::vector<Outcome> outcomes) {
  auto& queued = state(network).script;
  for (auto& outcome : outcomes) queued.push_back(std::move(outcome));
}

// These outcomes are used before the network-wide script, and only by requests for this placement.
void SimAdExchange::script(AdNetwork network, const std::string& placement_id, std::vector<Outcome> outcomes) {
  auto& queued = state(network).placement_scripts[placement_id];
  for (auto& outcome : outcomes) queued.push_back(std::move(outcome));
}

std::size_t SimAdExchange::request(AdNetwork network, std::string placement_id, AdKind kind,
                                   std::weak_ptr<AdEventSink> sink, std::optional<AdFormat> format) {
  // The outcome is decided now, though it is heard later: changing settings or scripts after this
  // call doesn't alter a request already made.
  const AdFormat counted_as = format.value_or(format_of(kind));
  Outcome outcome = decide(network, placement_id, counted_as);
  const NetworkSettings& settings = state(network).settings;
  // The outcome's own latency wins, then the format's, then the network's. With none on the
  // outcome, 0.5 for the format and 2 for the network, the wait is 0.5 seconds. A negative value
  // counts as 0.
  const double latency = std::max(
      0.0, outcome.latency.value_or(
               settings.format_latency[static_cast<std::size_t>(format_index(counted_as))].value_or(settings.latency)));
  const double time = now();
  // The event refers to its request by index, which stays right while requests_ grows. Removing
  // entries would make waiting events point at the wrong request.
  const std::size_t index = requests_.size();
  requests_.push_back(AdRequest{network, std::move(placement_id), kind, time, counted_as});
  ++book_of(network, counted_as).requests;

  // Even with no latency the outcome waits for the next poll: never inside this call.
  PendingEvent& event = queue(outcome.filled ? EventKind::Loaded : EventKind::Failed, std::move(sink), time + latency);
  event.error = std::move(outcome.error);  // the outcome is spent: its text moves, not copies
  event.request = index;
  return index;
}

// The first rule that applies settles it: a bad id, the placement's script, the network's script,
// then a random draw. Only the draw advances the random stream, so scripted and refused requests
// don't shift later draws.
SimAdExchange::Outcome SimAdExchange::decide(AdNetwork network, const std::string& placement_id, AdFormat format) {
  NetworkState& net = state(network);
  // A request the network cannot even place fails before any script or draw is spent.
  if (placement_id.empty()) return Outcome::fail("Invalid placement id: the id is empty");
  // An empty list means that every non-empty id is accepted.
  const auto& accepted = net.settings.accepted_ids;
  if (!accepted.empty() && std::find(accepted.begin(), accepted.end(), placement_id) == accepted.end()) {
    return Outcome::fail("Invalid placement id: \"" + placement_id + "\" is not known to " + network_key(network));
  }
  // A script that has run out leaves its empty queue in the map, so finding the entry isn't
  // enough.
  if (auto it = net.placement_scripts.find(placement_id); it != net.placement_scripts.end() && !it->second.empty()) {
    Outcome next = std::move(it->second.front());
    it->second.pop_front();
    return next;
  }
  if (!net.script.empty()) {
    Outcome next = std::move(net.script.front());
    net.script.pop_front();
    return next;
  }
  // A format's own rate replaces the network's. At a rate of 0.3 a draw of 0.25 fills and a draw
  // of 0.3 does not.
  const double rate =
      net.settings.format_fill_rate[static_cast<std::size_t>(format_index(format))].value_or(net.settings.fill_rate);
  if (unit_draw(net.random) < rate) return Outcome::fill();
  return Outcome::fail(net.settings.no_fill_error);
}

// A negative expiry time means the ad never expires. At the exact expiry time the ad is already
// invalid, matching the test in poll, so it can't be shown even if poll hasn't removed it yet.
bool SimAdExchange::is_valid(AdId ad) const {
  auto it = held_.find(ad);
  if (it == held_.end()) return false;
  return it->second.expires_at < 0 || now() < it->second.expires_at;
}

// An ad can be shown once: it leaves held_ even when the show fails. False has two forms: for an
// ad that isn't valid nothing is queued, while a scripted failure also sends ad_show_failed to the
// sink at a poll.
bool SimAdExchange::show(AdId ad, std::weak_ptr<AdEventSink> sink) {
  if (!is_valid(ad)) return false;
  // A copy, because the erase below destroys the entry and its fields are needed afterwards.
  const HeldAd held = held_.at(ad);
  held_.erase(ad);
  if (std::deque<std::string>& failing = state(held.network).failed_shows; !failing.empty()) {
    std::string error = std::move(failing.front());
    failing.pop_front();
    log(std::string("[sim] ") + network_key(held.network) + " " + kind_name(held.kind) +
        " show failed: " + held.placement_id);
    queue(EventKind::ShowFailed, std::move(sink), now()).error = std::move(error);
    return false;
  }
  // Read before the push: only the ad that covers an empty screen pauses the app, not one stacked
  // on top of another.
  const bool first = screen_.empty();
  // The sink is copied here and moved only into the Displayed event below, since the entry needs
  // it for later clicks and the close.
  screen_.push_back(ScreenEntry{ScreenAd{ad, held.network, held.placement_id, held.kind, now()}, sink, held.format});
  shown_.push_back(AdShow{held.network, held.placement_id, held.kind, now(), held.format});
  ++book_of(held.network, held.format).shows;
  log(std::string("[sim] ") + network_key(held.network) + " " + kind_name(held.kind) +
      " on screen: " + held.placement_id);
  if (first) log("device: app paused");
  queue(EventKind::Displayed, std::move(sink), now());
  return true;
}

bool SimAdExchange::show_banner(AdId ad, std::string position, std::string style) {
  if (!is_valid(ad)) return false;
  const HeldAd held = held_.at(ad);
  held_.erase(ad);
  // A network has at most one banner per position, so a new one replaces the old. This must run
  // before position is moved into the new entry, because the comparison reads it.
  std::erase_if(banners_,
                [&](const BannerAd& banner) { return banner.network == held.network && banner.position == position; });
  // Booked once it is seen on screen, at the next poll (see BannerAd::seen).
  banners_.push_back(BannerAd{ad, held.network, held.placement_id, std::move(position), std::move(style), true,
                              held.format, held.kind});
  return true;
}

bool SimAdExchange::remove_banner(AdNetwork network, const std::string& position) {
  return std::erase_if(banners_, [&](const BannerAd& banner) {
           return banner.network == network && banner.position == position;
         }) > 0;
}

// The first match is enough, as show_banner keeps one banner per network and position. Hiding
// leaves `seen` alone, so a banner that was already booked isn't booked again when it reappears.
bool SimAdExchange::set_banner_visible(AdNetwork network, const std::string& position, bool visible) {
  for (auto& banner : banners_) {
    if (banner.network == network && banner.position == position) {
      banner.visible = visible;
      return true;
    }
  }
  return false;
}

void SimAdExchange::discard(AdId ad) {
  held_.erase(ad);
  natives_.erase(ad);
}

void SimAdExchange::fail_show(std::weak_ptr<AdEventSink> sink, std::string error) {
  queue(EventKind::ShowFailed, std::move(sink), now()).error = std::move(error);
}

// Unlike show, this leaves the ad in held_. The natives_ entry is what lets poll add up its
// seconds on screen.
bool SimAdExchange::book_impression(AdId ad) {
  auto it = held_.find(ad);
  if (it == held_.end()) return false;
  const HeldAd& held = it->second;
  shown_.push_back(AdShow{held.network, held.placement_id, held.kind, now(), held.format});
  ++book_of(held.network, held.format).shows;
  natives_.insert_or_assign(ad, NativeOnScreen{held.network, held.format});
  return true;
}

// natives_ is searched first because an entry there remains after poll has dropped the expired ad
// from held_. An id found in neither counts nothing.
void SimAdExchange::book_click(AdId ad) {
  if (auto it = natives_.find(ad); it != natives_.end()) {
    ++book_of(it->second.network, it->second.format).clicks;
  } else if (auto held = held_.find(ad); held != held_.end()) {
    ++book_of(held->second.network, held->second.format).clicks;
  }
}

void SimAdExchange::set_native_visible(AdId ad, bool visible) {
  if (auto it = natives_.find(ad); it != natives_.end()) it->second.visible = visible;
}

// Each queued error is used up by one call of show with a valid ad of this network; show_banner
// doesn't look at them.
void SimAdExchange::fail_next_show(AdNetwork network, std::string error) {
  state(network).failed_shows.push_back(std::move(error));
}

int SimAdExchange::request_count(AdNetwork network) const {
  return static_cast<int>(
      std::count_if(requests_.begin(), requests_.end(), [&](const AdRequest& r) { return r.network == network; }));
}

std::vector<ScreenAd> SimAdExchange::screen() const {
  std::vector<ScreenAd> ads;
  ads.reserve(screen_.size());
  for (const auto& entry : screen_) ads.push_back(entry.ad);
  return ads;
}

bool SimAdExchange::close_top(bool watched_to_end) {
  if (screen_.empty()) return false;
  close_entry(screen_.size() - 1, watched_to_end);
  return true;
}

// The ad stays on screen, so its sink is copied, not moved: the close still has to reach it.
bool SimAdExchange::click_top() {
  if (screen_.empty()) return false;
  ++book_of(screen_.back().ad.network, screen_.back().format).clicks;
  queue(EventKind::Clicked, screen_.back().sink, now());
  return true;
}

// Ends the top ad with ad_show_failed in place of ad_closed, and books no reward. The show booked
// when it went up still stands.
bool SimAdExchange::fail_top(std::string error) {
  if (screen_.empty()) return false;
  ScreenEntry entry = take_off_screen(screen_.size() - 1);
  log(std::string("[sim] ") + network_key(entry.ad.network) + " " + kind_name(entry.ad.kind) +
      " broke off: " + entry.ad.placement_id);
  if (screen_.empty()) log("device: app resumed");
  queue(EventKind::ShowFailed, std::move(entry.sink), now()).error = std::move(error);
  return true;
}

// The erase keeps the order of the other entries, so the last one is still the top.
SimAdExchange::ScreenEntry SimAdExchange::take_off_screen(std::size_t index) {
  ScreenEntry entry = std::move(screen_[index]);
  screen_.erase(screen_.begin() + static_cast<std::ptrdiff_t>(index));
  return entry;
}

// A reward is booked only for a rewarded video watched to the end; an interstitial that runs its
// full time gets none. The sink hears of the close through the queued event.
void SimAdExchange::close_entry(std::size_t index, bool watched_to_end) {
  ScreenEntry entry = take_off_screen(index);
  if (watched_to_end && entry.ad.kind == AdKind::RewardedVideo) ++book_of(entry.ad.network, entry.format).rewards;
  log(std::string("[sim] ") + network_key(entry.ad.network) + " " + kind_name(entry.ad.kind) +
      " closed: " + entry.ad.placement_id);
  if (screen_.empty()) log("device: app resumed");
  queue(EventKind::Closed, std::move(entry.sink), now()).watched = watched_to_end;
}

// Callers set the extra fields through the returned reference at once, before anything else is
// queued or poll rearranges pending_. The order number settles which of two events with the same
// due time goes first.
SimAdExchange::PendingEvent& SimAdExchange::queue(EventKind kind, std::weak_ptr<AdEventSink> sink, double due) {
  // Made in place: every request and every screen event passes through here.
  PendingEvent& event = pending_.emplace_back();
  event.due = due;
  event.order = next_order_++;
  event.kind = kind;
  event.sink = std::move(sink);
  return event;
}

void SimAdExchange::close_finished_ads() {
  const double time = now();
  // Walks from the top down because close_entry erases entry i, which shifts only the entries
  // above it, and those were already visited. A duration of 0 or less means the ad stays until it
  // is closed by a call.
  for (std::size_t i = screen_.size(); i-- > 0;) {
    const double duration = state(screen_[i].ad.network).settings.ad_duration;
    if (duration > 0 && time >= screen_[i].ad.shown_at + duration) close_entry(i, true);
  }
}

void SimAdExchange::poll() {
  const double time = now();

  // A banner still visible a frame after its show reached the screen: its show is booked.
  for (BannerAd& banner : banners_) {
    if (!banner.visible || banner.seen) continue;
    banner.seen = true;
    shown_.push_back(AdShow{banner.network, banner.placement_id, banner.kind, time, banner.format});
    ++book_of(banner.network, banner.format).shows;
  }
  // What was on screen since the last poll stayed there until now.
  if (last_poll_) {
    // Polls at 10.0 and 10.5 add 0.5 seconds to each visible banner and native ad. The first poll
    // has no earlier time to measure from and adds nothing, and the clamp keeps the totals from
    // shrinking.
    const double elapsed = std::max(0.0, time - *last_poll_);
    for (const BannerAd& banner : banners_) {
      if (!banner.visible) continue;
      book_of(banner.network, banner.format).seconds += elapsed;
      banner_seconds_[{banner.network, banner.position}] += elapsed;
    }
    for (const auto& [ad, native] : natives_) {
      if (native.visible) book_of(native.network, native.format).seconds += elapsed;
    }
  }
  last_poll_ = time;

  // Ads whose duration is over close themselves, watched to the end; their sinks hear it in
  // this very pass, as if the SDK had reported it between frames.
  close_finished_ads();
  // Ids and sinks are collected first and called after the loop, since a sink may call back into
  // the exchange and change held_ while it is being walked.
  std::vector<std::pair<AdId, std::weak_ptr<AdEventSink>>> expired;
  for (auto it = held_.begin(); it != held_.end();) {
    if (it->second.expires_at >= 0 && time >= it->second.expires_at) {
      expired.emplace_back(it->first, it->second.sink);
      it = held_.erase(it);
    } else {
      ++it;
    }
  }

  // Take out what is due first: events queued while these are delivered (a retry from inside a
  // failure or an expiry) wait for the next frame's poll, however short their latency.
  std::vector<PendingEvent> due;
  // Events still to come move to the front and the due ones to the back. At time 5, events due at
  // 4, 7 and 5 leave 7 in pending_, while 4 and 5 are taken out.
  auto split =
      std::stable_partition(pending_.begin(), pending_.end(), [&](const PendingEvent& e) { return e.due > time; });
  due.assign(std::make_move_iterator(split), std::make_move_iterator(pending_.end()));
  pending_.erase(split, pending_.end());
  // Sorted by due time, then by the order queued, so a Displayed event queued before a Closed one
  // with the same due time is heard first.
  std::sort(due.begin(), due.end(), [](const PendingEvent& a, const PendingEvent& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });

  // Expiries first: they happened before anything due now is heard.
  for (auto& [ad, weak_sink] : expired) {
    if (std::shared_ptr<AdEventSink> sink = weak_sink.lock()) sink->ad_expired(ad);
  }
  for (auto& event : due) {
    // An outcome counts once it is due, whether or not anybody still hears it.
    if (event.kind == EventKind::Loaded || event.kind == EventKind::Failed) {
      const AdRequest& asked = requests_.at(event.request);
      FormatBook& counts = book_of(asked.network, asked.format);
      ++(event.kind == EventKind::Loaded ? counts.fills : counts.failures);
    }
    std::shared_ptr<AdEventSink> sink = event.sink.lock();  // keeps it alive through its call
    if (!sink) continue;  // its SDK object is gone: a filled ad nobody hears is dropped
    switch (event.kind) {
      case EventKind::Loaded: {
        // `asked` is read in full before ad_loaded is called, because the sink may make a new
        // request there, and growing requests_ could invalidate the reference.
        const AdRequest& asked = requests_.at(event.request);
        const double expiry = state(asked.network).settings.expiry;
        const AdId ad = next_ad_++;
        // Stored before the call, so the sink can show the ad from inside ad_loaded. The expiry
        // runs from this delivery, not from the request: 60 seconds at time 100 gives 160, and a
        // setting of 0 or less gives -1, which never expires.
        held_[ad] = HeldAd{asked.network, asked.placement_id, asked.kind, expiry > 0 ? time + expiry : -1.0,
                           asked.format,  event.sink};
        sink->ad_loaded(ad);
        break;
      }
      case EventKind::Failed: sink->ad_failed(event.error); break;
      case EventKind::Displayed: sink->ad_displayed(); break;
      case EventKind::Clicked: sink->ad_clicked(); break;
      case EventKind::Closed: sink->ad_closed(event.watched); break;
      case EventKind::ShowFailed: sink->ad_show_failed(event.error); break;
    }
  }
}

// books_ is one flat array with a run of kAdFormatCount entries per network. With five formats,
// network 2 and format 1 land at 2 * 5 + 1 = 11.
const FormatBook& SimAdExchange::book(AdNetwork network, AdFormat format) const {
  return books_[static_cast<std::size_t>(index_of(network) * kAdFormatCount + format_index(format))];
}

FormatBook& SimAdExchange::book_of(AdNetwork network, AdFormat format) {
  return books_[static_cast<std::size_t>(index_of(network) * kAdFormatCount + format_index(format))];
}

// The one clock for due times, expiries and show times, which is what makes them comparable with
// each other.
double SimAdExchange::now() const { return runtime_->real_time(); }

SimAdExchange::NetworkState& SimAdExchange::state(AdNetwork network) {
  return networks_[static_cast<std::size_t>(index_of(network))];
}

SimAdExchange& ad_exchange() {
  static ProcessStatic<std::shared_ptr<SimAdExchange>> exchange;
  // A reference into the static's storage, so the assignment below keeps the exchange for later
  // calls. The poller and the cover are added only when one is made, which avoids polling the same
  // exchange twice per frame.
  std::shared_ptr<SimAdExchange>& made = exchange.get();
  if (!made) {
    Runtime* runtime = Runtime::current();
    FPS_ASSERT(runtime != nullptr, "the ad exchange needs a running runtime");
    made = std::make_shared<SimAdExchange>(*runtime, runtime->options().seed);
    // Weak: the exchange goes with the runtime's statics, and the poller must not keep it.
    runtime->add_poller([weak = std::weak_ptr<SimAdExchange>(made)] {
      if (auto live = weak.lock()) live->poll();
    });
    // The screen's full-screen ads stand in front of the app.
    runtime->add_cover(
        [weak = std::weak_ptr<SimAdExchange>(made)] {
          auto live = weak.lock();
          return live != nullptr && live->covers_app();
        },
        [weak = std::weak_ptr<SimAdExchange>(made)] {
          // This only takes finished ads off the screen; the Closed events it queues reach their
          // sinks at a poll.
          if (auto live = weak.lock()) live->close_finished_ads();
        });
  }
  return *made;
}

}  // namespace fps
