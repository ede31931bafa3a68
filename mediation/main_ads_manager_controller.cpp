#include "mediation/main_ads_manager_controller.h"

#include <optional>
#include <string>
#include <string_view>

#include "adconfig/reader_xml_controller.h"
#include "mediation/adscaller.h"
#include "mediation/house_ad_screen.h"
#include "mediation/network_roles.h"
#include "mediation/placement_watch.h"
#include "platform/ads/network_keywords.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/scenes.h"
#include "platform/time.h"

namespace fps {
namespace {

// The order number of the rewarded-video list.
constexpr int kVideoOrder = 3;

// The house card's keyword ("myinster"): the controller's own card, not a network's.
constexpr std::string_view kHouseCardKeyword = network_keyword(KeywordNetwork::HouseCard).keyword;

// A network of the keyword table whose adapter does not exist answers "not ready" and
// requests nothing.
void log_missing(std::string_view keyword) { log("Mediation: no " + std::string(keyword) + " adapter, not ready"); }

// An empty slot is reported only for a keyword the table says can fill the format; any
// other text is passed over in silence.
void note_empty_slot(std::string_view keyword, AdFormat format) {
  const std::optional<NetworkKeyword> known = find_network_keyword(keyword);
  if (known && known->supports(format)) log_missing(keyword);
}

// One network's step, through its slot: show when ready, else load for a later walk.
bool interstitial_step(std::string_view keyword) {
  InterstitialRole* role = NetworkRoles::interstitial->find(keyword);
  if (role == nullptr) {
    note_empty_slot(keyword, AdFormat::Interstitial);
    return false;
  }
  if (role->interstitial_ready()) {
    role->show_interstitial();
    return true;
  }
  role->load_interstitial();
  return false;
}

bool video_step(std::string_view keyword) {
  VideoRole* role = NetworkRoles::video->find(keyword);
  if (role == nullptr) {
    note_empty_slot(keyword, AdFormat::RewardedVideo);
    return false;
  }
  if (role->video_ready()) {
    role->show_video();
    return true;
  }
  role->load_video();
  return false;
}

ReaderXMLController* store() { return ReaderXMLController::instance.get().get(); }

bool parsing_done() {
  const ReaderXMLController* s = store();
  return s != nullptr && s->is_ParsingDone;
}

}  // namespace

void MainAdsManagerController::on_started() {
  count_attempts = 0;
  instance = self<MainAdsManagerController>();
  dont_destroy_on_load(object().ref());
}

// --- the walks

// The walks look names up as get_NetworkName() does, on the table fetched once per walk.
void MainAdsManagerController::show_AD_Inster_NOW(int AdOrder) {
  if (screen_taken()) return;
  const AdOrderHandler& table = ReaderXMLController::adorderhandler.get();
  int position = 0;
  std::string name = table.network_name(AdOrder, position);
  while (name != "null") {
    if (show_AD_NetworkInster(name)) {
      note_moment_shown(name);
      return;
    }
    name = table.network_name(AdOrder, ++position);
  }
  last_insterAd(AdOrder);
}

void MainAdsManagerController::show_AD_Video() {
  MomentScope watch(AdMoment::video, false);
  if (screen_taken()) return;
  const AdOrderHandler& table = ReaderXMLController::adorderhandler.get();
  int position = 0;
  std::string name = table.network_name(kVideoOrder, position);
  while (name != "null") {
    if (show_AD_NetworkVideo(name)) {
      note_moment_shown(name);
      return;
    }
    name = table.network_name(kVideoOrder, ++position);
  }
  // Exhausted: only a load for a later call; no house ad and no counters.
  if (StartAppFallbackRole* startapp = NetworkRoles::startapp.get().get()) {
    startapp->request_rewardvideo();
  } else {
    log_missing("startapp");
  }
}

std::string MainAdsManagerController::get_NetworkName(int adorder, int tempadordernumber) const {
  return ReaderXMLController::adorderhandler->network_name(adorder, tempadordernumber);
}

bool MainAdsManagerController::show_AD_NetworkInster(const std::string& networkname) {
  if (networkname == kHouseCardKeyword) return show_My_Inster();
  return interstitial_step(networkname);
}

bool MainAdsManagerController::show_AD_NetworkVideo(const std::string& networkname) { return video_step(networkname); }

bool MainAdsManagerController::screen_taken() const {
  const bool taken = activity_in_front() || house_ad_covering() || is_scene_loaded(kHouseAdScene) ||
                     house_ad_requested_frame_ == frame_count();
  if (!taken) return false;
  log("Mediation: an ad is on screen, nothing shown");
  note_moment_busy();
  return true;
}

// --- the house ad and the fallback rotation

bool MainAdsManagerController::house_ad_available() const {
  const ReaderXMLController* s = store();
  if (s == nullptr || !s->is_ParsingDone || !(s->fullinters_iterate || s->fullinters_firstload)) return false;
  // A card that is up (or on its way: loads happen at the end of the frame) is not shown
  // again: a second copy would sit on the first, so the walk goes on as if it had none.
  return !is_scene_loaded(kHouseAdScene) && house_ad_requested_frame_ != frame_count();
}

void MainAdsManagerController::open_house_ad() {
  if (!house_ad_available()) return;
  if (Adscaller* ads = Adscaller::instance.get().get()) ads->hide_smartbanner();
  load_scene(kHouseAdScene, LoadSceneMode::Additive);
  house_ad_requested_frame_ = frame_count();
}

bool MainAdsManagerController::show_My_Inster() {
  if (!house_ad_available()) return false;
  open_house_ad();
  return true;
}

void MainAdsManagerController::last_insterAd(int /*adorder*/) {
  // Each pass through the StartApp step that shows nothing counts one attempt, and the limit
  // ends the call, so this loop runs at most total_attempt passes.
  while (true) {
    if (count_Adnetwork == 0) {  // the house ad
      count_Adnetwork = 1;
      if (parsing_done()) {
        if (house_ad_available()) {
          open_house_ad();
          note_moment_shown(kHouseCardKeyword, true);
          return;
        }
      } else if (++count_attempts == total_attempt) {
        totalAddnetwork_traverse();
        return;
      }
    }
    if (count_Adnetwork == 1) {  // StartApp
      count_Adnetwork = 2;
      StartAppFallbackRole* startapp = NetworkRoles::startapp.get().get();
      if (startapp != nullptr && startapp->interstitial_ready()) {
        startapp->show_interstitial();
        note_moment_shown("startapp", true);
        return;
      }
      // A missing StartApp counts as one that found nothing: without the attempt a parsed
      // run with no house ad would go round for ever.
      ++count_attempts;
      if (startapp != nullptr) {
        startapp->set_count_InterestAttempt(0);
        startapp->load_interstitial();
      } else {
        log_missing("startapp");
      }
      if (count_attempts == total_attempt) {
        totalAddnetwork_traverse();
        return;
      }
    }
    // End of the rotation.
    count_Adnetwork = 0;
    if (count_attempts == total_attempt) {
      totalAddnetwork_traverse();
      return;
    }
  }
}

void MainAdsManagerController::totalAddnetwork_traverse() {
  count_attempts = 0;
  if (house_ad_available()) {
    open_house_ad();
    note_moment_shown(kHouseCardKeyword, true);
  }
}

// --- the reward

void MainAdsManagerController::give_Reward() {
  log("Manager Controller Give Reward.");
  RewardEvent& event = videocomplete;
  if (event.subscriber_count() > 0) event.raise(nullptr, RewardEventArgs{});
}

void MainAdsManagerController::removeall_rewardevent() { videocomplete->remove_all(); }

}  // namespace fps
