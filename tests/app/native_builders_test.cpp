/*
 * Builds native ad panels on a screen that is still inactive, then activates the screen, steps a
 * few frames and looks at what the panel did by itself. The fixture prepares a simulated ad
 * exchange without delays and a configuration store filled by hand, so no document has to load.
 * One test follows an ad that fills the panel's parts, the other a scripted failure that brings up
 * the fallback objects.
 */
#include "app/scenes/native_builders.h"

#include <gtest/gtest.h>

#include "adconfig/reader_xml_controller.h"
#include "app/scenes/ui_builder.h"
#include "platform/ads/audience_network_native.h"
#include "sim/ads/ad_exchange.h"
#include "sim/ads/audience_network_native.h"
#include "sim/testing.h"

namespace fps::app {
namespace {

// The panels as the menu lays them out: every part wired, the fallback objects beside them.
class NativeBuildersTest : public ::testing::Test {
 protected:
  NativeBuildersTest() {
    // With no network latency and no media delay, an answer arrives within the few frames the
    // tests step.
    ad_exchange().network_settings(AdNetwork::AudienceNetwork).latency = 0;
    native_ad_settings().media_delay = 0;
    store = create_object("config")->add_component<ReaderXMLController>();
    store->set_enabled(false);  // no loader chain
    store->FB_NativeId_Loading = "loading-1";
    store->FB_BannerNativeId = "strip-1";
    store->documents_applied = 1;
    screen = make_panel(make_canvas("canvas"), "Screen", {0, 0}, {kReferenceWidth, kReferenceHeight});
    // Kept inactive so that a test can build the panel, check its starting state and script the
    // exchange before any ad is asked for.
    screen->set_active(false);
  }

  // Declared first, so it exists before the constructor body creates objects and is destroyed
  // after the two refs below.
  TestRuntime rt;
  Ref<ReaderXMLController> store;
  Ref<SceneObject> screen;
};

TEST_F(NativeBuildersTest, APanelIsWiredToEveryPartAndShowsItsAdWhenItsScreenOpens) {
  auto panel = make_native_panel(screen, "Native", NAd_Placement::Loading, {440, 40});
  ASSERT_TRUE(panel->advertiserName && panel->socialContext && panel->body && panel->sponsored);
  ASSERT_TRUE(panel->mediaView && panel->iconImage && panel->callToActionButton && panel->adChoices);
  ASSERT_TRUE(panel->Adicon && panel->NativeBaner);
  EXPECT_FALSE(panel->Adicon->active_self());
  EXPECT_FALSE(panel->NativeBaner->active_self());
  EXPECT_TRUE(panel->NativeBaner->get_component<AdsFBNativeBanner>());

  screen->set_active(true);
  rt.step(3);
  EXPECT_FALSE(panel->advertiserName->text.empty());
  EXPECT_FALSE(panel->callToActionButton->label->text.empty());
  EXPECT_TRUE(panel->adChoices->is_bound());
  EXPECT_NE(panel->mediaView->get_component<RawImage>()->texture, nullptr);
  EXPECT_NE(panel->iconImage->get_component<RawImage>()->texture, nullptr);
  EXPECT_TRUE(panel->dispose_check);
}

TEST_F(NativeBuildersTest, AFailingPanelSwitchesOnItsFrameAndItsNativeBannerStrip) {
  // The failure is scripted for loading-1 alone, before the screen opens; the strip can still get
  // an ad.
  ad_exchange().script(AdNetwork::AudienceNetwork, "loading-1", {SimAdExchange::Outcome::fail("No fill")});
  auto panel = make_native_panel(screen, "Native", NAd_Placement::Loading, {440, 40});
  screen->set_active(true);
  rt.step(6);  // tiers 2 and 3 have no ids: they fail at once
  EXPECT_TRUE(panel->Adicon->active_self());
  EXPECT_TRUE(panel->NativeBaner->active_self());
  auto strip = panel->NativeBaner->get_component<AdsFBNativeBanner>();
  EXPECT_FALSE(strip->advertiserName->text.empty());  // the strip asked for its own ad
  EXPECT_TRUE(strip->dispose_check);
}

}  // namespace
}  // namespace fps::app
