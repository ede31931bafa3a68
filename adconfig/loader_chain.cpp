// The loader chain: local document, then (online) the account and the global document, each
// decrypted, parsed and applied; the end-of-document step decides what comes next.

#include "adconfig/reader_xml_controller.h"
#include "adconfig/string_cipher.h"
#include "platform/analytics.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "platform/web.h"

namespace fps {
namespace {

// Takes each configuration document from fetch to hand-off: the text is read, decrypted with the
// pass phrase stored in on_created and given to Parsing_Xml, whose walk ends in parsing_done. That
// step uses type_xml to tell which document has just been applied. The later documents' addresses
// are the fields Account_UR and Game_UR, which must be filled by then. A failed read, fetch or
// decryption ends the chain, because only parsing_done starts a further step. On Android the first
// interstitial runs beside the chain on its own timer.
bool on_android() { return device().platform() == RuntimePlatform::Android; }

// The analytics key as the log shows it: enough to tell keys apart, not enough to use one.
std::string masked_key(const std::string& key) {
  if (key.empty()) return "";
  // Four characters or fewer show none of the key: "abcd" gives only the ellipsis, "abcdef" gives
  // "abcd" and the ellipsis.
  return (key.size() > 4 ? key.substr(0, 4) : std::string()) + "\u2026";
}

void start_analytics(const std::string& key) {
  // The plugin's errors never stop the chain: the ads object is made all the same.
  Status started = analytics::Flurry::instance().start_session(key, key);
  if (!started) log("Analytics did not start: " + started.error());
}

}  // namespace

std::string configuration_pass_phrase() { return FPS_CONFIG_PASSPHRASE; }

void ReaderXMLController::on_created() {
  instance = self<ReaderXMLController>();
  dont_destroy_on_load(object().ref());
  // Both loaders decrypt with this field, so it has to be set before on_started launches the first
  // one.
  encryption_password = configuration_pass_phrase();
}

void ReaderXMLController::on_started() {
  adfirstEventListener = std::make_shared<AdEventListenerfirstImplementation>();
  icon_iterate = false;
  icon_firstload = false;
  fullinters_iterate = false;
  fullinters_firstload = false;
  is_Available_adscallerobj = false;
  icon_linkKey = "#icon";
  fullinters_linkKey = "%fulladd";
  type_xml = XMLType::local;
  xmlpath = files().streaming_assets_path() + "/Data.xml";
  // On Android the document arrives through a web request and is applied later; elsewhere the
  // whole local step, parsing_done included, runs before this call returns. The fields above must
  // be set first in either case.
  if (on_android()) {
    start_routine(get_onlineXmlPath(xmlpath));
  } else {
    get_localXmlPath(xmlpath);
  }
}

void ReaderXMLController::get_localXmlPath(const std::string& xml_path) {
  Result<std::string> text = files().read_all_text(xml_path);
  if (!text) {
    log("Configuration document " + xml_path + " could not be read: " + text.error());
    return;
  }
  Result<std::string> xml = StringCipher::Decrypt(text.value(), encryption_password);
  if (!xml) {
    log("Configuration document " + xml_path + " could not be decrypted: " + xml.error());
    return;
  }
  (void)Parsing_Xml(xml.value());
}

// The path is taken by value so that the coroutine keeps its own copy across the wait: callers
// pass fields such as Account_UR, which can change meanwhile.
Routine ReaderXMLController::get_onlineXmlPath(std::string xml_path) {
  xmlpath = xml_path;
  if (xml_path.empty()) {
    log("xml path is null");
    co_return;
  }
  // The shipped document sits in the app's own folder: a plain path is read as a file
  // address, the way the platform reads content packed with the app.
  std::string address = xml_path.front() == '/' ? "file://" + xml_path : xml_path;
  std::shared_ptr<WebRequest> request = web().get(address);
  co_await wait_for(request);
  if (!request->error().empty()) {
    log("filenotfound");
    log("Configuration document " + xml_path + ": " + request->error());
    co_return;
  }
  Result<std::string> xml = StringCipher::Decrypt(request->text(), encryption_password);
  if (!xml) {
    log("Configuration document " + xml_path + " could not be decrypted: " + xml.error());
    co_return;
  }
  (void)Parsing_Xml(xml.value());
}

bool ReaderXMLController::isNetConnected() const {
  return device().reachability() != NetworkReachability::NotReachable;
}

void ReaderXMLController::parsing_done() {
  bool online = isNetConnected();
  if (online && type_xml == XMLType::local) {
    settings().set_string("StartAppID", StartAppId);
    if (on_android()) invoke([this] { show_startappadd(); }, 1.5f);
    // The kind changes before the fetch starts, since the next walk and the next parsing_done both
    // read it.
    type_xml = XMLType::Acount;
    log("localcomplete");
    start_routine(get_onlineXmlPath(Account_UR));
  } else if (online && type_xml == XMLType::Acount) {
    type_xml = XMLType::Global;
    log("Accountcomplete");
    start_routine(get_onlineXmlPath(Game_UR));
  } else if (!online && type_xml == XMLType::local) {
    is_ParsingDone = false;
    // The flag keeps the ads object and the analytics session to one each, even if this step is
    // reached again.
    if (!is_Available_adscallerobj) {
      is_Available_adscallerobj = true;
      start_analytics(Flurry_Id);
      start_adscallerobj();
    }
  } else if (online && type_xml == XMLType::Global) {
    is_ParsingDone = true;
    if (!is_Available_adscallerobj) {
      is_Available_adscallerobj = true;
      start_adscallerobj();
      log("Flurry_Id-" + masked_key(Flurry_Id));
      start_analytics(Flurry_Id);
    }
    // The two image walks start two seconds apart, icons after 1 second and full-screen images
    // after 3.
    invoke([this] { save_Adicon(); }, 1.0f);
    invoke([this] { save_FullInterstAd(); }, 3.0f);
    log("globalcomplete");
  } else {
    // Offline after the account or the global document: the chain ends here.
    is_ParsingDone = false;
  }
}

void ReaderXMLController::start_adscallerobj() {
  if (!AdsCaller) {
    log("The ads object cannot be made: the AdsCaller template is not set");
    return;
  }
  instantiate(AdsCaller);
}

void ReaderXMLController::show_startappadd() { load_fbadfirst(); }

// The two flags choose the tier: neither set gives FB_InterId, firstIDcheck alone gives
// FB_2InterId, both give FB_3InterId.
std::string ReaderXMLController::get_fbid() const {
  const Ref<ReaderXMLController>& singleton = instance.get();
  const ReaderXMLController* store = singleton ? singleton.get() : this;
  if (!store->firstIDcheck) return store->FB_InterId;
  if (!store->secondIDcheck) return store->FB_2InterId;
  return store->FB_3InterId;
}

// A failure marks its tier and calls this method again, so the three ids are tried in turn before
// StartApp is asked.
void ReaderXMLController::load_fbadfirst() {
  interstitialAd = std::make_shared<audience_network::InterstitialAd>(get_fbid());
  interstitialAd->register_for_ad_view(object().ref());
  // The handlers live inside the ad, so a shared pointer captured there would make the ad own
  // itself and never be freed.
  std::weak_ptr<audience_network::InterstitialAd> weak = interstitialAd;
  interstitialAd->on_loaded = [weak] {
    auto ad = weak.lock();  // kept alive while its own handler runs
    log("Interstitial ad fb loaded.");
    if (ad) ad->show();
  };
  interstitialAd->on_failed = [this, weak](const std::string& error) {
    auto ad = weak.lock();  // a retry replaces interstitialAd while this handler runs
    log("Interstitial ad fb failed to load with error: " + error);
    if (!firstIDcheck) {
      // Set before the retry, because get_fbid reads the flag to pick the next id.
      firstIDcheck = true;
      load_fbadfirst();
    } else if (!secondIDcheck) {
      secondIDcheck = true;
      load_fbadfirst();
    } else {
      startapp::load_ad(startapp::AdMode::Automatic, adfirstEventListener);
    }
  };
  interstitialAd->on_impression = [] {};
  interstitialAd->on_clicked = [] {};
  // Loading starts last, once the handlers are in place to receive its result.
  interstitialAd->load_ad();
}

ReaderXMLController::AdEventListenerfirstImplementation::AdEventListenerfirstImplementation()
    : adDisplayListener(std::make_shared<AdDisplayListenerfirstImplementation>()) {}

void ReaderXMLController::AdEventListenerfirstImplementation::onReceiveAd() {
  log("Ad received");
  startapp::show_ad(adDisplayListener);
}

// The fallback ends here: no further network is tried.
void ReaderXMLController::AdEventListenerfirstImplementation::onFailedToReceiveAd() {
  log("Ad failed to receive");
}

void ReaderXMLController::AdDisplayListenerfirstImplementation::adHidden() { log("Ad Hidden"); }
void ReaderXMLController::AdDisplayListenerfirstImplementation::adDisplayed() { log("Ad Displayed"); }
void ReaderXMLController::AdDisplayListenerfirstImplementation::adClicked() { log("Ad Clicked"); }

}  // namespace fps
