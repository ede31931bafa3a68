#pragma once
// What the mediation tests share: a runtime whose networks answer in the next frame, a
// configuration store set directly (its loader chain never starts), a stand-in house-ad
// scene, and an ads object built per test with the real AdMob, AppLovin, ironSource and
// Audience Network banner adapters and stand-ins in the other networks' role slots.
//
// What the walk did is read back as a journal: "load <keyword>" and "show <keyword>" for
// every interstitial or video load and show (the simulated SDKs' "sdk" lines and the
// stand-ins' own lines), "missing <keyword>" for a keyword without an adapter.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "adapters/ads_applovin_event_handler.h"
#include "adapters/ads_irns_handler.h"
#include "adapters/fb_banner_event_handler.h"
#include "adconfig/reader_xml_controller.h"
#include "mediation/adscaller.h"
#include "mediation/main_ads_manager_controller.h"
#include "mediation/network_roles.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scenes.h"
#include "sim/ads/ad_exchange.h"
#include "sim/testing.h"

namespace fps::testing {

// Stands in for a network's adapter in its role slots. Readiness is set by the test;
// every call is logged as "stand-in <keyword> <what> <format>".
class StandInAdapter : public Component, public StartAppFallbackRole, public VideoRole {
 public:
  std::string keyword;
  bool interstitial_is_ready = false;
  bool video_is_ready = false;
  int count_InterestAttempt = -1;  // -1: never set

  bool interstitial_ready() override { return interstitial_is_ready; }
  void show_interstitial() override { note("show interstitial"); }
  // Unity Ads fetches its own ads: its adapter's loads do nothing, and so do the stand-in's.
  void load_interstitial() override {
    if (keyword != "unityad") note("load interstitial");
  }
  bool video_ready() override { return video_is_ready; }
  void show_video() override { note("show video"); }
  void load_video() override {
    if (keyword != "unityad") note("load video");
  }
  void set_count_InterestAttempt(int count) override { count_InterestAttempt = count; }
  void request_rewardvideo() override { note("load video"); }

 private:
  void note(const std::string& what) { log("stand-in " + keyword + " " + what); }
};

// The house card's scene until the real one exists: it stays until the test closes it.
class HouseAdStandIn : public Component {
 public:
  static inline ProcessStatic<int> opened{0};

 protected:
  void on_created() override { ++opened.get(); }
};

class MediationTest : public ::testing::Test {
 protected:
  MediationTest() {
    for (int i = 0; i < kAdNetworkCount; ++i) ad_exchange().network_settings(static_cast<AdNetwork>(i)).latency = 0;
    rt->add_scene("menu", [] { create_object("menu"); });
    rt->add_scene(MainAdsManagerController::kHouseAdScene,
                  [] { create_object("card")->add_component<HouseAdStandIn>(); });
    load_scene(0);
    rt.step();

    Ref<SceneObject> config = create_object("config");
    store = config->add_component<ReaderXMLController>();
    store->set_enabled(false);  // no loader chain: the tests set the values
    store->AdmobInter = "admob-inter";
    store->AdmobVideo = "admob-video";
    store->AdmobRec = "admob-rec";
    store->FB_BannerId = "fb-banner";
    store->ApplovinKey = "applovin-sdk-key-0123456789";
    store->IronSKey = "irns-app-key-abcdef";
  }

  // Networks whose requests all fill (1) or all fail (0).
  void fill(AdNetwork network, bool fills) { ad_exchange().network_settings(network).fill_rate = fills ? 1 : 0; }
  NetworkSettings& net(AdNetwork network) { return ad_exchange().network_settings(network); }

  // The house card may show: the configuration is parsed and a full-screen image cached.
  void set_configuration(bool parsed, bool house_image) {
    store->is_ParsingDone = parsed;
    store->fullinters_firstload = house_image;
    store->fullinters_iterate = false;
  }
  static void set_order(int order, const std::string& keywords) {
    ReaderXMLController::add_adorderHandler(order, keywords);
  }

  struct AdsParts {
    bool fb_banner = false;  // the Audience Network banner adapter
    bool applovin = true;
    bool irns = true;
    std::set<std::string> stand_ins = {"fb", "unityad", "adcolony", "startapp", "cb"};
  };

  // Builds the ads object, lets its first requests settle and clears the log.
  void make_ads_with(const AdsParts& parts) {
    ads_object = create_object("AdsCaller");
    if (parts.fb_banner) fb_banner = ads_object->add_component<FB_BannerEventHandler>();
    ads = ads_object->add_component<Adscaller>();
    manager = ads_object->add_component<MainAdsManagerController>();
    if (parts.applovin) applovin = ads_object->add_component<AdsApplovinEventHandler>();
    if (parts.irns) irns = ads_object->add_component<Ads_IrnSHandler>();
    for (const auto& keyword : parts.stand_ins) {
      Ref<StandInAdapter> adapter = ads_object->add_component<StandInAdapter>();
      adapter->keyword = keyword;
      stand_in[keyword] = adapter;
      NetworkRoles::interstitial->set(keyword, adapter);
      if (keyword == "unityad" || keyword == "adcolony" || keyword == "cb") NetworkRoles::video->set(keyword, adapter);
      if (keyword == "startapp") NetworkRoles::startapp = adapter;
    }
    rt.advance(0.25);
    rt.log().clear();
  }

  void make_ads() { make_ads_with(AdsParts{}); }
  void make_ads(const AdsParts& parts) { make_ads_with(parts); }

  // The walk's loads and shows since the log was last cleared, in order.
  std::vector<std::string> journal() {
    std::vector<std::string> out;
    for (const auto& line : rt.log().lines()) {
      std::istringstream words(line);
      std::string source, keyword, what, format;
      words >> source >> keyword >> what >> format;
      if ((source == "sdk" || source == "stand-in") && (what == "load" || what == "show") &&
          (format == "interstitial" || format == "video")) {
        out.push_back(what + " " + keyword);
      } else if (line.rfind("Mediation: no ", 0) == 0) {
        std::istringstream rest(line.substr(14));
        rest >> keyword;
        out.push_back("missing " + keyword);
      }
    }
    return out;
  }
  int house_ads_opened() const { return HouseAdStandIn::opened.get(); }
  void close_house_ad() { unload_scene(MainAdsManagerController::kHouseAdScene); }

  TestRuntime rt;
  Ref<ReaderXMLController> store;
  Ref<SceneObject> ads_object;
  Ref<Adscaller> ads;
  Ref<MainAdsManagerController> manager;
  Ref<FB_BannerEventHandler> fb_banner;
  Ref<AdsApplovinEventHandler> applovin;
  Ref<Ads_IrnSHandler> irns;
  std::map<std::string, Ref<StandInAdapter>> stand_in;
};

}  // namespace fps::testing
