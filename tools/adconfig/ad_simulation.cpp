#include "tools/adconfig/ad_simulation.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <sstream>

#include "app/scenes/ads_object.h"
#include "app/scenes/boot_objects.h"
#include "app/scenes/scene_list.h"
#include "app/session/session_log.h"
#include "mediation/ad_placements.h"
#include "mediation/adscaller.h"
#include "mediation/main_ads_manager_controller.h"
#include "mediation/rewarded_video_caller.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/scenes.h"
#include "platform/web.h"
#include "report/ads_report.h"
#include "runtime/runtime.h"
#include "sim/ads/ad_exchange.h"
#include "sim/sim_device.h"
#include "tools/adconfig/scratch_folder.h"

namespace fps::tool {
namespace {

// The player closes a full-screen ad (and the house card) this long after it appeared.
constexpr double kCloseAfterSeconds = 5;
// After a moment the clock runs in short frames for this long: ads appear, are closed and
// reloaded. The rest of the wait runs as one long frame and a short one, which delivers what
// came due meanwhile before the next moment.
constexpr double kBusySeconds = 8;
constexpr double kBusyFrame = 0.25;
constexpr double kShortFrame = 1.0 / 60;
// Each earned video adds this much to the rewarded-video screen.
constexpr int kRewardPerVideo = 500;

// A device with no way out: every request waits for ever. The documents come from the
// command line, so the chain's fetches (and the promotion pictures of a run without a cache)
// never answer.
class NoNetworkRequest final : public WebRequest {
 public:
  explicit NoNetworkRequest(std::string url) : url_(std::move(url)) {}
  const std::string& url() const override { return url_; }
  bool is_done() const override { return false; }
  const std::string& error() const override { return none_; }
  long status_code() const override { return 0; }
  const std::vector<std::uint8_t>& bytes() const override { return body_; }

 private:
  std::string url_;
  std::string none_;
  std::vector<std::uint8_t> body_;
};

class NoNetworkWeb final : public Web {
 public:
  std::shared_ptr<WebRequest> get(const std::string& url) override { return std::make_shared<NoNetworkRequest>(url); }
};

// A 1 x 1 PNG: what a cached promotion picture holds here.
const std::vector<std::uint8_t> kCachedPicture = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00,
    0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF,
    0x89, 0x99, 0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// Puts a picture in the cache for every promotion entry, where the catalogue looks for it.
void cache_pictures(const ReaderXMLController& store) {
  auto put = [&](const std::vector<std::string>& entries, const std::string& link_key) {
    for (const std::string& entry : entries) {
      if (std::optional<std::string> package = ReaderXMLController::Get_package(entry, ".")) {
        (void)files().write_all_bytes(files().persistent_data_path() + "/" + *package + link_key + ".png",
                                      kCachedPicture);
      }
    }
  };
  put(store.Iconlist, store.icon_linkKey);
  put(store.FullInst_list, store.fullinters_linkKey);
}

// The order number each moment hands the mediation controller (the pause rotates over 0, 1,
// 2: its next one is Adscaller's pausecount).
int order_of(AdMoment moment) {
  switch (moment) {
    case AdMoment::pause: {
      const Adscaller* ads = Adscaller::instance.get().get();
      return ads != nullptr ? ads->pausecount : 0;
    }
    case AdMoment::fail: return 1;
    case AdMoment::select: return 0;
    case AdMoment::exit: return 2;
    case AdMoment::video: return 3;
  }
  return 0;
}

class Simulation {
 public:
  Simulation(const SimulationSetup& setup, const std::string& persistent, const std::string& streaming)
      : setup_(setup), device_(std::make_shared<SimDevice>()), trace_log_(trace_) {
    device_->set_platform(setup.platform);
    RuntimeOptions options;
    options.persistent_data_path = persistent;
    options.streaming_assets_path = streaming;
    options.files_backend = setup.files;
    options.settings_backend = setup.settings;
    options.seed = setup.seed;
    options.device = device_;
    options.web_backend = std::make_shared<NoNetworkWeb>();
    options.echo_log = false;
    // A long frame carries game time with it, so timed calls keep pace with the clock.
    double longest = setup.every;
    for (double wait : setup.waits) longest = std::max(longest, wait);
    options.max_step = static_cast<float>(longest + kBusySeconds + 1);
    runtime_ = std::make_unique<Runtime>(std::move(options));
    runtime_->make_current();
    app::moment_tally().start();
    runtime_->add_scene("simulator", [] {});
    // The game's own house card scene, so the card shows (and closes) as it does in the game.
    for (const app::SceneEntry& scene : app::game_scenes()) {
      if (scene.name == MainAdsManagerController::kHouseAdScene) runtime_->add_scene(scene.name, scene.build);
    }
    load_scene(0);
    step(kShortFrame);
  }

  Result<SimulationResult> run() {
    SimulationResult result;
    result.online = setup_.documents.size() > 1;
    if (Status started = start(result.online); !started) return Error{started.error()};

    Ref<RewardedVideoCaller> reward_screen = create_object("RewardScreen")->add_component<RewardedVideoCaller>();
    const app::MomentTally& tally = app::moment_tally();
    for (std::size_t i = 0; i < setup_.moments.size(); ++i) {
      const AdMoment moment = setup_.moments[i];
      run_for(i < setup_.waits.size() ? setup_.waits[i] : setup_.every);
      const std::size_t before = tally.events().size();
      SimulatedMoment done{moment, order_of(moment), "none", "none", false, false, runtime_->real_time()};
      call(moment, reward_screen);
      if (tally.events().size() > before) {
        const app::MomentEvent& event = tally.events().back();
        done.believed = event.believed;
        done.shown = event.shown;
        done.fallback = event.fallback && event.shown != "none";
        done.skipped_platform = event.skipped_platform;
        result.missed += event.missed();
      }
      if (tally.events().size() == before || done.believed == "off") done.order.reset();
      result.fallbacks += done.fallback;
      result.nothing_shown += done.shown == "none" || done.shown == kShownBusy;
      result.skipped_platform += done.skipped_platform;
      if (done.shown == "myinster") ++result.shows["myinster"];
      result.moments.push_back(std::move(done));
    }
    run_for(kBusySeconds);  // the last ad is closed and its reward counted

    const SimAdExchange& exchange = ad_exchange();
    for (std::size_t i = 0; i < exchange.shown().size(); ++i) {
      const AdKind kind = exchange.shown()[i].kind;
      const bool full_screen = kind == AdKind::Interstitial || kind == AdKind::RewardedVideo;
      result.outside_moments += full_screen && !tally.show_moments().contains(i);
    }
    for (int n = 0; n < kAdNetworkCount; ++n) {
      const auto network = static_cast<AdNetwork>(n);
      const int shows =
          exchange.book(network, AdFormat::Interstitial).shows + exchange.book(network, AdFormat::RewardedVideo).shows;
      if (shows > 0) result.shows[network_key(network)] += shows;
      int loads = 0;
      for (AdFormat format : kAdFormats) {
        const FormatBook& book = exchange.book(network, format);
        loads += book.requests;
        if (book.requests > 0 || book.shows > 0) result.books[network_key(network)][format_name(format)] = book;
      }
      if (loads > 0) result.loads[network_key(network)] = loads;
    }
    result.rewards = reward_screen ? reward_screen->rewardamount / kRewardPerVideo : 0;
    result.simulated_seconds = runtime_->real_time();
    result.trace = trace_.str();
    return result;
  }

 private:
  // The configuration object, the documents applied in turn with the end-of-document step
  // after each (the fetches it starts never answer: the next document is the next file), and
  // the ads object, from the chain or, when the chain stopped, as level selection makes it.
  Status start(bool online) {
    SimAdExchange& exchange = ad_exchange();
    for (const auto& [keyword, rate] : setup_.fill) {
      NetworkSettings& settings = exchange.network_settings(*network_of_key(keyword));
      settings.fill_rate = rate;
    }
    for (const auto& [keyword, seconds] : setup_.latency) {
      exchange.network_settings(*network_of_key(keyword)).latency = seconds;
    }
    if (setup_.market) setup_.market(exchange);
    device_->set_reachability(setup_.reachability.value_or(online ? NetworkReachability::ReachableViaLocalAreaNetwork
                                                                  : NetworkReachability::NotReachable));

    Ref<SceneObject> configuration = instantiate(app::configuration_object_template());
    Ref<ReaderXMLController> store = configuration->get_component<ReaderXMLController>();
    store->set_enabled(false);  // its own start would read the shipped document instead
    store->reset_start_state();
    for (const SimulationDocument& document : setup_.documents) {
      if (Status loaded = store->load_document(document.xml); !loaded) {
        return Error{document.path + ": " + loaded.error()};
      }
      store->type_xml = document.kind;
      store->getAdValues();
    }
    if (setup_.house_ad_cached) cache_pictures(*store);
    if (!store->is_Available_adscallerobj) {
      store->is_Available_adscallerobj = true;
      store->start_adscallerobj();
    }
    drain();
    return ok_status();
  }

  void call(AdMoment moment, const Ref<RewardedVideoCaller>& reward_screen) {
    if (moment == AdMoment::video) {
      if (reward_screen) reward_screen->showvideo();
      drain();
      return;
    }
    AdPlacements* ads = AdPlacements::instance.get().get();
    if (ads == nullptr) return;
    switch (moment) {
      case AdMoment::pause: ads->on_pause_AD(); break;
      case AdMoment::fail: ads->on_fail_sucess_commercial_AD(); break;
      case AdMoment::select: ads->on_levelselection(); break;
      case AdMoment::exit: ads->on_exit_AD(); break;
      case AdMoment::video: break;
    }
    drain();
  }

  void run_for(double seconds) {
    const double end = runtime_->real_time() + seconds;
    const double busy_end = runtime_->real_time() + std::min(seconds, kBusySeconds);
    while (runtime_->real_time() + 1e-9 < busy_end) step(std::min(kBusyFrame, busy_end - runtime_->real_time()));
    const double rest = end - runtime_->real_time();
    if (rest > kShortFrame + 1e-9) step(rest - kShortFrame);
    if (end - runtime_->real_time() > 1e-9) step(end - runtime_->real_time());
  }

  void step(double seconds) {
    runtime_->step(seconds);
    close_due_ads();
    drain();
  }

  // The player: every full-screen ad goes a few seconds after it appeared (a rewarded video
  // is watched to the end first), the house card too, through its back key.
  void close_due_ads() {
    SimAdExchange& exchange = ad_exchange();
    const double now = runtime_->real_time();
    for (std::vector<ScreenAd> screen = exchange.screen();
         !screen.empty() && now >= screen.back().shown_at + kCloseAfterSeconds; screen = exchange.screen()) {
      exchange.close_top(screen.back().kind == AdKind::RewardedVideo);
    }
    if (!is_scene_loaded(MainAdsManagerController::kHouseAdScene)) {
      house_card_since_.reset();
    } else if (!house_card_since_) {
      house_card_since_ = now;
    } else if (now >= *house_card_since_ + kCloseAfterSeconds) {
      runtime_->input().press_back();
    }
  }

  void drain() {
    if (setup_.trace) {
      trace_log_.drain(runtime_->log_capture(), runtime_->real_time());
    } else {
      runtime_->log_capture().clear();
    }
  }

  const SimulationSetup& setup_;
  std::shared_ptr<SimDevice> device_;
  std::ostringstream trace_;
  app::SessionLog trace_log_;
  std::unique_ptr<Runtime> runtime_;
  std::optional<double> house_card_since_;
};

}  // namespace

Result<std::vector<AdMoment>> parse_moments(const std::string& list) {
  std::vector<AdMoment> moments;
  std::stringstream items(list);
  std::string item;
  constexpr long kMaxMoments = 1000000;
  while (std::getline(items, item, ',')) {
    std::string name = item;
    long repeat = 1;
    if (auto star = item.find('*'); star != std::string::npos) {
      name = item.substr(0, star);
      const std::string count = item.substr(star + 1);
      char* end = nullptr;
      errno = 0;
      repeat = std::strtol(count.c_str(), &end, 10);
      if (count.empty() || *end != '\0' || errno != 0 || repeat < 1 || repeat > kMaxMoments) {
        return Error{"--moments: \"" + item + "\" needs a count from 1 to 1000000 after the *"};
      }
    }
    std::optional<AdMoment> moment;
    for (int m = 0; m < kAdMomentCount; ++m) {
      if (name == moment_name(static_cast<AdMoment>(m))) moment = static_cast<AdMoment>(m);
    }
    if (!moment) return Error{"--moments: unknown moment \"" + name + "\" (pause, fail, select, exit, video)"};
    if (static_cast<long>(moments.size()) + repeat > kMaxMoments) return Error{"--moments: more than 1000000 moments"};
    moments.insert(moments.end(), static_cast<std::size_t>(repeat), *moment);
  }
  if (moments.empty()) return Error{"--moments needs at least one moment"};
  return moments;
}

Result<SimulationResult> run_simulation(const SimulationSetup& setup) {
  if (setup.files && setup.settings) {
    Simulation simulation(setup, setup.files->persistent_data_path(), setup.files->streaming_assets_path());
    return simulation.run();
  }
  ScratchFolder scratch;
  if (Status made = scratch.create("adconfig-simulate", {"persistent", "streaming"}); !made) return Error{made.error()};
  Simulation simulation(setup, scratch.path("persistent"), scratch.path("streaming"));
  return simulation.run();
}

}  // namespace fps::tool
