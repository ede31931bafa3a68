/*
 * Drives the AppLovin wrapper against the simulated ad exchange and checks the event texts it
 * sends. The fixture sets the key, initializes the SDK, names "MainMenu" as receiver and puts a
 * Listener there. Tests call the free functions, step the runtime so that outcomes are delivered,
 * then compare the collected texts with the exchange's screen, banners and request count.
 */
#include "platform/ads/applovin.h"

#include <gtest/gtest.h>

#include "platform/log.h"

#include <string>
#include <vector>

#include "platform/engine.h"
#include "sim/ads/ad_exchange.h"
#include "sim/testing.h"

namespace fps {
namespace {

using Outcome = SimAdExchange::Outcome;

// Hears the SDK's texts the way the game does: a component on the named object.
class Listener : public Component, public applovin::EventReceiver {
 public:
  std::vector<std::string> texts;
  void onAppLovinEventReceived(const std::string& ev) override { texts.push_back(ev); }
};

class AppLovinTest : public ::testing::Test {
 protected:
  AppLovinTest() {
    // With no latency a load is answered by the next step, though not inside the load call.
    ad_exchange().network_settings(AdNetwork::AppLovin).latency = 0;
    applovin::set_sdk_key("applovin-secret-key-123");
    applovin::initialize_sdk();
    // The name is given before the object exists, so the receiver cannot be looked up in this
    // call.
    applovin::set_event_receiver("MainMenu");
    listener = create_object("MainMenu")->add_component<Listener>();
  }
  // Returns copies, so call it again after each change to see a banner's new state.
  std::vector<BannerAd> banners() const {
    std::vector<BannerAd> found;
    for (const auto& b : ad_exchange().banners()) {
      if (b.network == AdNetwork::AppLovin) found.push_back(b);
    }
    return found;
  }

  TestRuntime rt;
  Ref<Listener> listener;
};

TEST_F(AppLovinTest, FullScreenFormatsLoadShowAndReportByText) {
  // Function pointers let the formats share one loop; watched is handed to close_top and decides
  // whether the reward text is expected.
  struct Case {
    const char* name;
    void (*load)();
    bool (*ready)();
    void (*show)();
    bool watched;
    std::vector<std::string> texts;
  };
  const std::vector<Case> cases = {
      {"interstitial",
       applovin::preload_interstitial,
       applovin::has_preloaded_interstitial,
       applovin::show_interstitial,
       true,
       {"LOADEDINTER", "DISPLAYEDINTER", "HIDDENINTER"}},
      {"video watched",
       applovin::load_rewarded_interstitial,
       applovin::is_incentivized_ad_ready,
       applovin::show_rewarded_interstitial,
       true,
       {"LOADEDREWARDED", "DISPLAYEDREWARDED", "REWARDAPPROVEDINFO", "HIDDENREWARDED"}},
      {"video skipped",
       applovin::load_rewarded_interstitial,
       applovin::is_incentivized_ad_ready,
       applovin::show_rewarded_interstitial,
       false,
       {"LOADEDREWARDED", "DISPLAYEDREWARDED", "HIDDENREWARDED"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The listener is shared by all rows, so texts of the row before must go first.
    listener->texts.clear();
    EXPECT_FALSE(c.ready());
    c.show();  // nothing to show: nothing happens
    c.load();
    EXPECT_TRUE(listener->texts.empty());
    rt.step();
    EXPECT_TRUE(c.ready());
    c.show();
    // Showing uses up the loaded ad at once, before any further step.
    EXPECT_FALSE(c.ready());
    ASSERT_EQ(ad_exchange().screen().size(), 1u);
    // This step comes before the close, and the one after it delivers the closing texts.
    rt.step();
    ad_exchange().close_top(c.watched);
    rt.step();
    EXPECT_EQ(listener->texts, c.texts);
  }
}

TEST_F(AppLovinTest, FailedLoadsAreReportedAndOnlyTheNewestLoadCounts) {
  ad_exchange().script(AdNetwork::AppLovin, {Outcome::fail("No fill"), Outcome::fill().after(0.5)});
  applovin::preload_interstitial();
  rt.step();
  EXPECT_EQ(listener->texts, std::vector<std::string>{"LOADINTERFAILED"});

  ad_exchange().script(AdNetwork::AppLovin, {Outcome::fill().after(0.5)});
  applovin::load_rewarded_interstitial();  // superseded before it answers
  applovin::load_rewarded_interstitial();
  // One second outlasts the scripted 0.5, so an answer to the older load would have shown up as a
  // second LOADEDREWARDED.
  rt.advance(1);
  EXPECT_EQ(listener->texts, (std::vector<std::string>{"LOADINTERFAILED", "LOADEDREWARDED"}));
}

TEST_F(AppLovinTest, TextsGoOnlyToTheNamedObject) {
  // Same component type on another object: texts must be routed by object name and not by type.
  Ref<Listener> other = create_object("Elsewhere")->add_component<Listener>();
  applovin::preload_interstitial();
  rt.step();
  EXPECT_EQ(listener->texts, std::vector<std::string>{"LOADEDINTER"});
  EXPECT_TRUE(other->texts.empty());

  // Once the named object is gone, events are lost.
  destroy(listener->object().ref());
  // Lets the destruction take effect before the next load is made.
  rt.step();
  applovin::preload_interstitial();
  rt.step(2);
  EXPECT_TRUE(other->texts.empty());
}

TEST_F(AppLovinTest, BannerShowsAtThePositionSetAndHidesInPlace) {
  applovin::set_ad_position(applovin::AD_POSITION_TOP, applovin::AD_POSITION_TOP);
  applovin::show_ad();
  applovin::show_ad();  // while loading: still one banner asked for
  rt.step();
  EXPECT_EQ(ad_exchange().request_count(AdNetwork::AppLovin), 1);
  ASSERT_EQ(banners().size(), 1u);
  // The exchange's text puts the vertical part first: TOP with TOP reads "top", and CENTER with
  // BOTTOM further down reads "bottom center".
  EXPECT_EQ(banners()[0].position, "top");
  EXPECT_TRUE(banners()[0].visible);
  EXPECT_EQ(listener->texts, std::vector<std::string>{"LOADEDBANNER"});

  applovin::hide_ad();
  // A hidden banner stays in the exchange's list with visible false, which is why showing it again
  // needs no request.
  ASSERT_EQ(banners().size(), 1u);
  EXPECT_FALSE(banners()[0].visible);
  applovin::show_ad();  // the loaded banner comes back without a new request
  EXPECT_TRUE(banners()[0].visible);
  EXPECT_EQ(ad_exchange().request_count(AdNetwork::AppLovin), 1);

  // Hidden while its load is in flight: it arrives hidden.
  applovin::set_ad_position(applovin::AD_POSITION_CENTER, applovin::AD_POSITION_BOTTOM);
  applovin::show_ad();
  applovin::hide_ad();
  rt.step();
  // The count stays at one: the banner at the new place takes over from the one at the top.
  ASSERT_EQ(banners().size(), 1u);
  EXPECT_EQ(banners()[0].position, "bottom center");
  EXPECT_FALSE(banners()[0].visible);
}

TEST_F(AppLovinTest, TheKeyIsNeverWrittenInFull) {
  applovin::set_sdk_key("another-secret-key");
  // The fixture's key contains "secret-key" too, so this loop covers both keys.
  for (const auto& line : rt.log().lines()) {
    EXPECT_EQ(line.find("secret-key"), std::string::npos) << line;
  }
  EXPECT_TRUE(rt.log().contains("[sim] applovin SDK key " + mask_secret("another-secret-key")));
}

}  // namespace
}  // namespace fps
