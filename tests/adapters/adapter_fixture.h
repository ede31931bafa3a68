#pragma once
// What the adapter tests share: a runtime whose ad networks answer in the next frame, the
// configuration store with the ids and keys the adapters read, the mediation controller with
// a reward counter, and Adscaller for the banner hand-over. The store and Adscaller sit on
// objects whose start never runs, so they make no requests of their own.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "adconfig/reader_xml_controller.h"
#include "mediation/adscaller.h"
#include "mediation/main_ads_manager_controller.h"
#include "platform/engine.h"
#include "sim/ads/ad_exchange.h"
#include "sim/testing.h"

namespace fps {

class AdapterTest : public ::testing::Test {
 protected:
  AdapterTest() {
    for (int i = 0; i < kAdNetworkCount; ++i) ad_exchange().network_settings(static_cast<AdNetwork>(i)).latency = 0;

    Ref<SceneObject> config = create_object("config");
    store = config->add_component<ReaderXMLController>();
    store->set_enabled(false);  // no loader chain: the test sets the values
    store->FB_BannerId = "fb-banner-1";
    store->ApplovinKey = "applovin-sdk-key-0123456789";
    store->IronSKey = "irns-app-key-abcdef";
    store->AdmobRec = "admob-rec-1";

    Ref<SceneObject> admob_object = create_object("admob");
    admob_object->set_active(false);  // its start-up banner requests stay out of the way
    admob = admob_object->add_component<Adscaller>();
    Adscaller::instance = admob;

    manager = create_object("manager")->add_component<MainAdsManagerController>();
    MainAdsManagerController::videocomplete->subscribe([this](const void*, const RewardEventArgs&) { ++rewards; });
    rt.step();  // the controller registers itself at start
  }

  // Runs `fn` in the queue phase of one frame and the rest of that frame: how a moment and
  // the scene load after it meet (no frame runs once a full-screen ad is up, so a destroy
  // asked for behind the ad would wait for its close).
  void in_one_frame(std::function<void()> fn) {
    rt->post(std::move(fn));
    rt.step();
  }

  // The ads object, without starting it: the test adds the adapters it needs.
  Ref<SceneObject> ads_object() {
    if (!ads_) ads_ = create_object("AdsCaller");
    return ads_;
  }

  std::vector<BannerAd> banners(AdNetwork network) const {
    std::vector<BannerAd> found;
    for (const auto& b : ad_exchange().banners()) {
      if (b.network == network) found.push_back(b);
    }
    return found;
  }
  // Whether `network` has a banner on screen that the player can see.
  bool banner_visible(AdNetwork network) const {
    for (const auto& b : banners(network)) {
      if (b.visible) return true;
    }
    return false;
  }
  int requests(AdNetwork network, AdKind kind) const {
    int n = 0;
    for (const auto& r : ad_exchange().requests()) n += r.network == network && r.kind == kind;
    return n;
  }

  TestRuntime rt;
  Ref<ReaderXMLController> store;
  Ref<Adscaller> admob;
  Ref<MainAdsManagerController> manager;
  int rewards = 0;

 private:
  Ref<SceneObject> ads_;
};

}  // namespace fps
