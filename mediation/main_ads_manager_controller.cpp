#include "mediation/main_ads_manager_controller.h"

#include <string>
#include <string_view>

#include "adapters/ads_applovin_event_handler.h"
#include "adapters/ads_irns_handler.h"
#include "adconfig/reader_xml_controller.h"
#include "mediation/adscaller.h"
#include "mediation/house_ad_screen.h"
#include "mediation/network_roles.h"
#include "mediation/placement_watch.h"
#include "platform/ads/ironsource.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/scenes.h"
#include "platform/time.h"

namespace fps {
namespace {

// The order number of the rewarded-video list.
constexpr int kVideoOrder = 3;

// A keyword whose adapter does not exist answers "not ready" and requests nothing. The lines
// are literals: a walk over a list of missing adapters builds no text.
#define FPS_MISSING_LINE(keyword) "Mediation: no " keyword " adapter, not ready"
void log_missing(std::string_view keyword) {
  static constexpr std::string_view lines[] = {
      FPS_MISSING_LINE("admob"),    FPS_MISSING_LINE("fb"),       FPS_MISSING_LINE("unityad"),
      FPS_MISSING_LINE("adcolony"), FPS_MISSING_LINE("applovin"), FPS_MISSING_LINE("startapp"),
      FPS_MISSING_LINE("irns"),     FPS_MISSING_LINE("cb")};
  for (std::string_view line : lines) {
    if (line.substr(14, keyword.size()) == keyword && line[14 + keyword.size()] == ' ') {
      log(line);
      return;
    }
  }
  log(std::string("Mediation: no ") + std::string(keyword) + " adapter, not ready");
}
#undef FPS_MISSING_LINE

// The common step of a network reached through a role slot: show when ready, else load.
bool interstitial_step(const char* keyword, InterstitialRole* role, bool has_load = true) {
  if (role == nullptr) {
    log_missing(keyword);
    return false;
  }
  if (role->interstitial_ready()) {
    role->show_interstitial();
    return true;
  }
  if (has_load) role->load_interstitial();
  return false;
}

bool video_step(const char* keyword, VideoRole* role, bool has_load = true) {
  if (role == nullptr) {
    log_missing(keyword);
    return false;
  }
  if (role->video_ready()) {
    role->show_video();
    return true;
  }
  if (has_load) role->load_video();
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
  if (networkname == "admob") return show_Admob_Inster();
  if (networkname == "fb") return show_FB_Inster();
  if (networkname == "unityad") return show_Unity_Inster();
  if (networkname == "adcolony") return show_Adcolony_Inster();
  if (networkname == "applovin") return show_Applovin_Inster();
  if (networkname == "startapp") return show_Startapp_Inster();
  if (networkname == "myinster") return show_My_Inster();
  if (networkname == "irns") return show_IrnS_Inster();
  if (networkname == "cb") return show_CB_Inster();
  return false;  // not a keyword: skipped without a request
}

bool MainAdsManagerController::show_AD_NetworkVideo(const std::string& networkname) {
  if (networkname == "admob") return show_Admob_Video();
  if (networkname == "unityad") return show_Unity_Video();
  if (networkname == "adcolony") return show_Adcolony_Video();
  if (networkname == "irns") return show_Irns_Video();
  if (networkname == "applovin") return show_Applovin_Video();
  if (networkname == "cb") return show_CB_Video();
  return false;  // "fb", "startapp", "myinster" and anything else have no video here
}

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
          note_moment_shown("myinster", true);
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
    note_moment_shown("myinster", true);
  }
}

// --- the reward

void MainAdsManagerController::give_Reward() {
  log("Manager Controller Give Reward.");
  RewardEvent& event = videocomplete;
  if (event.subscriber_count() > 0) event.raise(nullptr, RewardEventArgs{});
}

void MainAdsManagerController::removeall_rewardevent() { videocomplete->remove_all(); }

// --- one step per network and format

bool MainAdsManagerController::show_Admob_Inster() {
  Adscaller* ads = Adscaller::instance.get().get();
  if (ads == nullptr) {
    log_missing("admob");
    return false;
  }
  if (ads->checkisinterstitial) {
    ads->show_AdmobInsterstitial();
    return true;
  }
  ads->RequestInterstitial();
  return false;
}

bool MainAdsManagerController::show_FB_Inster() {
  return interstitial_step("fb", NetworkRoles::fb_interstitial.get().get());
}

bool MainAdsManagerController::show_Unity_Inster() {
  return interstitial_step("unityad", NetworkRoles::unityad_interstitial.get().get(), false);
}

bool MainAdsManagerController::show_Adcolony_Inster() {
  return interstitial_step("adcolony", NetworkRoles::adcolony_interstitial.get().get());
}

bool MainAdsManagerController::show_Applovin_Inster() {
  AdsApplovinEventHandler* applovin = AdsApplovinEventHandler::instance.get().get();
  if (applovin == nullptr) {
    log_missing("applovin");
    return false;
  }
  if (applovin->is_AvailableInstertitial()) {
    applovin->ShowInterstitial();
    return true;
  }
  applovin->requestInterstitial();
  return false;
}

bool MainAdsManagerController::show_Startapp_Inster() {
  return interstitial_step("startapp", NetworkRoles::startapp.get().get());
}

bool MainAdsManagerController::show_IrnS_Inster() {
  Ads_IrnSHandler* irns = Ads_IrnSHandler::instance.get().get();
  if (irns == nullptr) {
    log_missing("irns");
    return false;
  }
  // Readiness is the network's own answer, not the adapter's.
  if (ironsource::agent().is_interstitial_ready()) {
    irns->show_instertitial();
    return true;
  }
  irns->load_instertital();
  return false;
}

bool MainAdsManagerController::show_CB_Inster() {
  return interstitial_step("cb", NetworkRoles::cb_interstitial.get().get());
}

bool MainAdsManagerController::show_Admob_Video() {
  Adscaller* ads = Adscaller::instance.get().get();
  if (ads == nullptr) {
    log_missing("admob");
    return false;
  }
  if (ads->checkisvideo) {
    ads->show_AdmobVideo();
    return true;
  }
  ads->RequestVideo();
  return false;
}

bool MainAdsManagerController::show_Unity_Video() {
  return video_step("unityad", NetworkRoles::unityad_video.get().get(), false);
}

bool MainAdsManagerController::show_Adcolony_Video() {
  return video_step("adcolony", NetworkRoles::adcolony_video.get().get());
}

bool MainAdsManagerController::show_Irns_Video() {
  Ads_IrnSHandler* irns = Ads_IrnSHandler::instance.get().get();
  if (irns == nullptr) {
    log_missing("irns");
    return false;
  }
  if (ironsource::agent().is_rewarded_video_available()) {
    irns->show_rewardedvideo();
    return true;
  }
  irns->load_rewardedvideo();
  return false;
}

bool MainAdsManagerController::show_Applovin_Video() {
  AdsApplovinEventHandler* applovin = AdsApplovinEventHandler::instance.get().get();
  if (applovin == nullptr) {
    log_missing("applovin");
    return false;
  }
  if (applovin->is_AvailablerewardedVideo()) {
    applovin->ShowRewardedInterstitial();
    return true;
  }
  applovin->requestRewardedInsterstitial();
  return false;
}

bool MainAdsManagerController::show_CB_Video() {
  return video_step("cb", NetworkRoles::cb_video.get().get());
}

}  // namespace fps
