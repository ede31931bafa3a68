// A network added the way mediation/README.md describes, defined here and nowhere else: its
// simulated SDK, its adapter with the interstitial and video roles, its keyword "testnet".
// Nothing in mediation/ knows it, yet the walks reach it through its slots.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mediation/network_roles.h"
#include "mediation/placement_watch.h"
#include "platform/log.h"
#include "tests/mediation/mediation_fixture.h"

namespace fps::testing {
namespace {

using Journal = std::vector<std::string>;

// --- the simulated SDK: one ad per format, filled by the next load when the test says so.
// It logs its loads and shows as the other simulated SDKs do ("sdk <keyword> ...").
struct TestNetworkSdk {
  static inline ProcessStatic<bool> fills{false};
  static inline ProcessStatic<bool> interstitial_loaded{false};
  static inline ProcessStatic<bool> video_loaded{false};

  static void load(bool video) {
    log(std::string("sdk testnet load ") + (video ? "video" : "interstitial"));
    (video ? video_loaded : interstitial_loaded) = fills.get();
  }
  static void show(bool video) {
    ProcessStatic<bool>& loaded = video ? video_loaded : interstitial_loaded;
    if (!loaded.get()) return;
    loaded = false;
    log(std::string("sdk testnet show ") + (video ? "video" : "interstitial"));
  }
};

// --- the adapter: its roles answer from the SDK, and it fills its slots when it is made.
class TestNetworkAdapter : public Component, public InterstitialRole, public VideoRole {
 public:
  bool interstitial_ready() override { return TestNetworkSdk::interstitial_loaded.get(); }
  void show_interstitial() override { TestNetworkSdk::show(false); }
  void load_interstitial() override { TestNetworkSdk::load(false); }
  bool video_ready() override { return TestNetworkSdk::video_loaded.get(); }
  void show_video() override { TestNetworkSdk::show(true); }
  void load_video() override { TestNetworkSdk::load(true); }

 protected:
  void on_created() override {
    NetworkRoles::interstitial->set("testnet", self<TestNetworkAdapter>());
    NetworkRoles::video->set("testnet", self<TestNetworkAdapter>());
  }
};

class AddedNetworkTest : public MediationTest {
 protected:
  AddedNetworkTest() {
    fill(AdNetwork::AdMob, false);
    fill(AdNetwork::AppLovin, false);
    fill(AdNetwork::IronSource, false);
    AdsParts parts;
    parts.stand_ins = {"startapp"};
    make_ads(parts);
    adapter = create_object("testnet")->add_component<TestNetworkAdapter>();
  }

  Ref<TestNetworkAdapter> adapter;
};

TEST_F(AddedNetworkTest, TheWalksLoadItWhenNotReadyAndShowItWhenReady) {
  set_order(0, "admob,testnet,applovin");
  set_order(3, "testnet,irns");
  manager->show_AD_Inster_NOW(0);
  manager->show_AD_Video();
  // Exhausted, offline: the interstitial walk ends with one StartApp request, the video walk
  // with StartApp's video load.
  EXPECT_EQ(journal(), (Journal{"load admob", "load testnet", "load applovin", "load startapp", "load testnet",
                                "load irns", "load startapp"}));

  TestNetworkSdk::fills = true;
  adapter->load_interstitial();
  adapter->load_video();
  rt.log().clear();
  manager->show_AD_Inster_NOW(0);
  manager->show_AD_Video();
  EXPECT_EQ(journal(), (Journal{"load admob", "show testnet", "show testnet"}));
}

TEST_F(AddedNetworkTest, APlacementThatItFillsReportsItsKeyword) {
  std::vector<MomentCall> calls;
  PlacementWatch::moment_called->subscribe([&](const MomentCall& call) { calls.push_back(call); });
  set_order(2, "testnet");
  TestNetworkSdk::fills = true;
  adapter->load_interstitial();

  ads->on_exit_AD();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].shown, "testnet");
  EXPECT_FALSE(calls[0].fallback);
}

// Without its adapter the keyword is text the keyword table does not know: passed over in
// silence. A row in the table is what makes a missing adapter be reported, as for "fb".
TEST_F(AddedNetworkTest, WithoutItsAdapterTheKeywordIsPassedOver) {
  destroy(adapter->object().ref());
  rt.step();
  ASSERT_FALSE(adapter);
  set_order(0, "testnet,fb");
  rt.log().clear();
  EXPECT_FALSE(manager->show_AD_NetworkInster("testnet"));
  EXPECT_FALSE(manager->show_AD_NetworkInster("fb"));
  EXPECT_EQ(journal(), (Journal{"missing fb"}));
}

}  // namespace
}  // namespace fps::testing
