#include "adapters/native_ad_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "native_panel_fixture.h"

namespace fps {
namespace {

using Ids = std::vector<std::string>;

// --- the tier walk and the rectangle fallback

struct FallbackCase {
  const char* what;
  bool rectangle_loaded;
  bool with_adicon;
  bool rectangle_shown;  // show_admob_mediumrectangle() put it on screen
  int rectangle_asked;   // request_admob_mediumrectangle() made a new request
  bool adicon_on;
  bool native_baner_on;
};

class NativePanelFallbackTest : public NativePanelTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(NativePanelFallbackTest, ThreeFailuresWalkTheTiersThenTheRectangleTakesOver) {
  const FallbackCase& c = GetParam();
  if (c.rectangle_loaded) load_rectangle();
  const int asked_before = rectangle_requests();
  auto panel = make_panel(NAd_Placement::Pause, c.with_adicon);
  fail_next(3);
  panel->object().set_active(true);
  rt.step(4);

  EXPECT_EQ(native_requests(), (Ids{"pause-1", "pause-2", "pause-3"}));
  EXPECT_EQ(log_count("nativeadfailedwith-No fill"), 3);
  EXPECT_EQ(rectangle_visible(), c.rectangle_shown);
  EXPECT_EQ(rectangle_requests() - asked_before, c.rectangle_asked);
  EXPECT_EQ(panel->Adicon && panel->Adicon->active_self(), c.adicon_on);
  EXPECT_EQ(panel->NativeBaner->active_self(), c.native_baner_on);
  EXPECT_TRUE(parts_hidden(*panel));
  EXPECT_EQ(background(*panel), kClear);

  rt.advance(2);
  EXPECT_EQ(native_requests().size(), 3u);                   // nothing more during this enable
  EXPECT_EQ(log_count("sdk fb destroy native pause-1"), 0);  // failed ads are replaced, not disposed

  // Disabling switches the fallback objects off (NativeBaner even without Adicon).
  panel->object().set_active(false);
  EXPECT_FALSE(panel->NativeBaner->active_self());
  EXPECT_FALSE(rectangle_visible());
}

INSTANTIATE_TEST_SUITE_P(
    Rectangle, NativePanelFallbackTest,
    ::testing::Values(FallbackCase{"loaded rectangle: shown, fallback objects untouched", true, true, true, 0, false,
                                   false},
                      FallbackCase{"no rectangle: asked for, fallback objects on", false, true, false, 1, true, true},
                      FallbackCase{"no Adicon: NativeBaner stays off too", false, false, false, 1, false, false}));

struct SwitchCase {
  const char* what;
  int scene;  // build index of the scene the panel is in
  NAd_Placement place;
  bool ReaderXMLController::*switch_on;  // the one switch turned on, or nullptr
  const char* first_request;             // the native request; nullptr: it falls back at once
};

class NativePanelSwitchTest : public NativePanelTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(NativePanelSwitchTest, OnlyThePanelsOwnSwitchSendsItToTheRectangle) {
  const SwitchCase& c = GetParam();
  enter_scene(c.scene);
  if (c.switch_on != nullptr) (*store).*c.switch_on = true;
  auto panel = make_panel(c.place);
  panel->object().set_active(true);
  rt.step();
  if (c.first_request == nullptr) {
    EXPECT_TRUE(native_requests().empty());
    EXPECT_EQ(rectangle_requests(), 1);
    EXPECT_TRUE(panel->Adicon->active_self());
  } else {
    ASSERT_FALSE(native_requests().empty());
    EXPECT_EQ(native_requests().front(), c.first_request);
    EXPECT_EQ(rectangle_requests(), 0);
    EXPECT_FALSE(panel->Adicon->active_self());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Switches, NativePanelSwitchTest,
    ::testing::Values(
        SwitchCase{"main menu panel in the main menu ignores its switch", 0, NAd_Placement::NativeMain,
                   &ReaderXMLController::checkNative, "main-1"},
        SwitchCase{"main menu panel elsewhere obeys it", 1, NAd_Placement::NativeMain,
                   &ReaderXMLController::checkNative, nullptr},
        SwitchCase{"main menu panel elsewhere, switch off", 1, NAd_Placement::NativeMain, nullptr, "main-1"},
        SwitchCase{"another screen's switch does not count", 0, NAd_Placement::Exit,
                   &ReaderXMLController::checkNative_Loading, "exit-1"},
        SwitchCase{"the exit dialog's own switch", 0, NAd_Placement::Exit, &ReaderXMLController::checkNative_Exit,
                   nullptr},
        SwitchCase{"loading screen", 1, NAd_Placement::Loading, &ReaderXMLController::checkNative, "loading-1"},
        SwitchCase{"success screen", 1, NAd_Placement::Success, nullptr, "success-1"},
        SwitchCase{"fail screen, switched", 1, NAd_Placement::Fail, &ReaderXMLController::checkNative_Fail, nullptr},
        SwitchCase{"a placement outside the table has no switch and no id: it falls back", 1,
                   static_cast<NAd_Placement>(9), &ReaderXMLController::checkNative, nullptr}));

// The out-of-table case above has only empty ids: each tier counts as failed unasked.
TEST_F(NativePanelTest, APlacementOutsideTheTableHasNoIds) {
  auto panel = make_panel(static_cast<NAd_Placement>(9));
  EXPECT_EQ(panel->get_fbid(), "");
  panel->nAd_Place = NAd_Placement::Success;
  panel->firstIDcheck = true;
  EXPECT_EQ(panel->get_fbid(), "success-2");
  panel->secondIDcheck = true;
  EXPECT_EQ(panel->get_fbid(), "success-3");
}

TEST_F(NativePanelTest, ReEnablingStartsAgainAtTheFirstTier) {
  auto panel = make_panel(NAd_Placement::Loading);
  fail_next(2);
  panel->object().set_active(true);
  rt.step();  // the first tier failed, the second is asked
  EXPECT_EQ(native_requests(), (Ids{"loading-1", "loading-2"}));
  panel->object().set_active(false);
  panel->object().set_active(true);
  EXPECT_FALSE(panel->firstIDcheck || panel->secondIDcheck);
  EXPECT_EQ(native_requests().back(), "loading-1");
}

// --- a shown ad

TEST_F(NativePanelTest, TheMediaShowsThePartsWithTheAdsTexts) {
  native_ad_settings().media_delay = 0.5;
  native_ad_settings().creatives.push_back({"Tank Wars", "2M players", "Roll out.", "Sponsored", "Play Now"});
  auto panel = make_panel(NAd_Placement::Success);
  panel->object().set_active(true);
  rt.step();  // loaded: the texts are in, the parts still hidden
  EXPECT_EQ(panel->advertiserName->text, "Tank Wars");
  EXPECT_EQ(panel->socialContext->text, "2M players");
  EXPECT_EQ(panel->body->text, "Roll out.");
  EXPECT_EQ(panel->sponsored->text, "Sponsored");
  EXPECT_EQ(panel->callToActionButton->label->text, "Play Now");
  EXPECT_TRUE(panel->adChoices->is_bound());
  EXPECT_TRUE(parts_hidden(*panel));
  EXPECT_FALSE(panel->dispose_check);

  rt.advance(0.6);
  EXPECT_EQ(log_count("Native ad media downloaded"), 1);
  EXPECT_TRUE(parts_shown(*panel));
  EXPECT_EQ(background(*panel), kFaint);
  EXPECT_TRUE(panel->dispose_check);
  EXPECT_EQ(panel->mediaView->get_component<audience_network::MediaView>()->texture, panel->nativeAd->cover());
  EXPECT_NE(panel->iconImage->get_component<audience_network::AdIconView>()->texture, nullptr);
  EXPECT_EQ(log_count("impressionlog"), 1);
}

TEST_F(NativePanelTest, MediaThatNeverComesLeavesThePanelHiddenAndAsksNothingMore) {
  native_ad_settings().media_delay_for["exit-1"] = -1;
  auto panel = make_panel(NAd_Placement::Exit);
  panel->object().set_active(true);
  rt.advance(10);
  EXPECT_EQ(native_requests(), Ids{"exit-1"});
  EXPECT_FALSE(panel->advertiserName->text.empty());  // loaded...
  EXPECT_TRUE(parts_hidden(*panel));                  // ...but never shown
  EXPECT_EQ(background(*panel), kClear);
  EXPECT_FALSE(panel->dispose_check);
  EXPECT_EQ(rectangle_requests(), 0);
  EXPECT_EQ(log_count("impressionlog"), 0);
  panel->object().set_active(false);  // never shown: nothing to dispose
  EXPECT_EQ(log_count("sdk fb destroy native exit-1"), 0);
}

TEST_F(NativePanelTest, TapsOnTheMediaIconAndButtonAreClicksOnTheAd) {
  auto panel = make_panel(NAd_Placement::Pause);
  panel->object().set_active(true);
  rt.step(3);
  ASSERT_TRUE(parts_shown(*panel));
  const std::string click = "sdk fb clicked native pause-1";
  tap_on(panel->body->object());  // the body text is not a clickable area
  EXPECT_EQ(log_count(click), 0);
  tap_on(panel->callToActionButton->object());
  tap_on(*panel->mediaView);
  tap_on(*panel->iconImage);
  EXPECT_EQ(log_count(click), 3);
}

// --- disposal

TEST_F(NativePanelTest, DisablingDisposesAShownAd) {
  auto panel = make_panel(NAd_Placement::Pause);
  panel->object().set_active(true);
  rt.step(3);
  ASSERT_TRUE(panel->dispose_check);
  panel->object().set_active(false);
  EXPECT_FALSE(panel->check_isActive);
  EXPECT_FALSE(panel->dispose_check);
  EXPECT_TRUE(panel->nativeAd->is_disposed());
  EXPECT_EQ(log_count("sdk fb destroy native pause-1"), 1);
  EXPECT_FALSE(panel->adChoices->is_bound());

  // The next enable hides the parts and replaces the disposed ad without disposing it again.
  panel->object().set_active(true);
  EXPECT_TRUE(parts_hidden(*panel));
  EXPECT_EQ(log_count("sdk fb destroy native pause-1"), 1);
}

TEST_F(NativePanelTest, MediaAfterTheDisableStillShowsAndTheImpressionThenDisposes) {
  native_ad_settings().media_delay = 0.5;
  native_ad_settings().impression_delay = 0.5;
  auto panel = make_panel(NAd_Placement::Fail);
  panel->object().set_active(true);
  rt.step();  // loaded
  panel->object().set_active(false);
  EXPECT_FALSE(panel->dispose_check);  // not shown yet: nothing disposed
  rt.advance(0.6);                     // the media arrives while the panel is off
  EXPECT_EQ(log_count("Native ad media downloaded"), 1);
  EXPECT_TRUE(parts_shown(*panel));
  EXPECT_TRUE(panel->dispose_check);
  rt.advance(0.6);  // then the impression, which disposes it
  EXPECT_EQ(log_count("impressionlog"), 1);
  EXPECT_FALSE(panel->dispose_check);
  EXPECT_TRUE(panel->nativeAd->is_disposed());
}

TEST_F(NativePanelTest, DestroyingThePanelDisposesAShownAd) {
  auto panel = make_panel(NAd_Placement::Exit);
  panel->object().set_active(true);
  rt.step(3);
  destroy(panel->object().ref());
  rt.step();
  EXPECT_FALSE(panel);
  EXPECT_EQ(log_count("NativeAdTest was destroyed!"), 1);
  EXPECT_EQ(log_count("sdk fb destroy native exit-1"), 1);
}

// --- the shared rectangle: only the panel that put it up takes it down

struct RectangleOwnerCase {
  const char* what;
  bool owner_goes_by_destroy;  // else it is disabled
};

class NativePanelRectangleTest : public NativePanelTest, public ::testing::WithParamInterface<RectangleOwnerCase> {};

TEST_P(NativePanelRectangleTest, APanelThatGoesLeavesAnotherPanelsRectangleUp) {
  // The exit dialog: its panel falls back to the rectangle in the frame the menu's own panel
  // (showing a native ad) goes under the dialog.
  load_rectangle();
  auto menu_panel = make_panel(NAd_Placement::Pause);
  menu_panel->object().set_active(true);
  rt.step(3);
  ASSERT_TRUE(menu_panel->dispose_check);
  store->checkNative_Exit = true;
  auto exit_panel = make_panel(NAd_Placement::Exit);
  exit_panel->object().set_active(true);
  menu_panel->object().set_active(false);
  rt.step();
  EXPECT_TRUE(rectangle_visible());
  menu_panel->object().set_active(true);  // the menu's panel back, and its media in
  rt.step(3);
  ASSERT_TRUE(parts_shown(*menu_panel));
  EXPECT_TRUE(rectangle_visible());

  if (GetParam().owner_goes_by_destroy) {
    destroy(exit_panel->object().ref());
    rt.step();
  } else {
    exit_panel->object().set_active(false);
  }
  EXPECT_FALSE(rectangle_visible());
}

INSTANTIATE_TEST_SUITE_P(Owner, NativePanelRectangleTest,
                         ::testing::Values(RectangleOwnerCase{"disabled", false},
                                           RectangleOwnerCase{"destroyed", true}),
                         [](const auto& info) { return std::string(info.param.what); });

// --- what a panel that has gone, or a disposed ad, may no longer do

TEST_F(NativePanelTest, APanelDisabledWhileItsTiersFailStopsAndTurnsNothingOn) {
  ad_exchange().network_settings(AdNetwork::AudienceNetwork).latency = 1;
  auto panel = make_panel(NAd_Placement::Pause);
  fail_next(3);
  panel->object().set_active(true);
  rt.advance(1.1);  // the first tier failed, the second is in flight
  EXPECT_EQ(native_requests(), (Ids{"pause-1", "pause-2"}));
  panel->object().set_active(false);  // the player left the pause menu
  rt.advance(5);
  EXPECT_EQ(log_count("nativeadfailedwith-No fill"), 2);
  EXPECT_EQ(native_requests().size(), 2u);  // no third tier
  EXPECT_EQ(rectangle_requests(), 0);       // no rectangle for a screen that is gone
  EXPECT_FALSE(panel->Adicon->active_self());
  EXPECT_FALSE(panel->NativeBaner->active_self());
}

// An empty id is never requested: its tier counts as failed at once with one line, and the
// walk goes on to the next tier, or to the rectangle after the third.
TEST_F(NativePanelTest, AnEmptyTierIdCountsAsFailedWithoutARequest) {
  struct Case {
    const char* name;
    const char* second;  // the pause screen's second-tier id
    const char* third;
    int failing;  // first requests the network fails
    Ids asked;
    int lines;  // tiers logged as empty
    bool fell_back;
  };
  const std::vector<Case> cases = {
      {"second empty", "", "pause-3", 1, {"pause-1", "pause-3"}, 1, false},
      {"second and third empty", "", "", 1, {"pause-1"}, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store->FB_2NativeId_Pause = c.second;
    store->FB_3NativeId_Pause = c.third;
    const std::size_t before = native_requests().size();
    const int rectangles = rectangle_requests();
    rt.log().clear();
    auto panel = make_panel(NAd_Placement::Pause);
    fail_next(c.failing);
    panel->object().set_active(true);
    rt.step(4);
    const Ids all = native_requests();
    EXPECT_EQ(Ids(all.begin() + static_cast<long>(before), all.end()), c.asked);
    int lines = 0;
    for (const char* tier : {"1", "2", "3"}) {
      lines += log_count(std::string("Native ad has no placement id, counted as failed: tier ") + tier);
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(rectangle_requests() - rectangles, c.fell_back ? 1 : 0);
    destroy(panel->object().ref());
    rt.step();
  }
}

// The loading screen's panel comes up before the first document: it waits, and asks once
// the document is applied instead of failing three empty tiers.
TEST_F(NativePanelTest, APanelEnabledBeforeTheFirstDocumentAsksOnceItIsApplied) {
  store->documents_applied = 0;
  auto panel = make_panel(NAd_Placement::Loading);
  panel->object().set_active(true);
  rt.advance(1);
  EXPECT_TRUE(native_requests().empty());
  EXPECT_EQ(rectangle_requests(), 0);
  EXPECT_FALSE(panel->Adicon->active_self());
  store->documents_applied = 1;
  rt.step(2);
  EXPECT_EQ(native_requests(), Ids{"loading-1"});
  rt.advance(1);
  EXPECT_EQ(native_requests().size(), 1u);  // once
}

TEST_F(NativePanelTest, APanelEnabledBeforeTheStoreExistsStaysHiddenAndAsksNothing) {
  destroy(store->object().ref());
  rt.step();
  ASSERT_FALSE(ReaderXMLController::instance.get());
  auto panel = make_panel(NAd_Placement::Pause);
  panel->object().set_active(true);
  rt.advance(2);
  EXPECT_TRUE(native_requests().empty());
  EXPECT_EQ(rectangle_requests(), 0);
  EXPECT_TRUE(parts_hidden(*panel));
  EXPECT_FALSE(panel->Adicon->active_self());
  EXPECT_EQ(background(*panel), kClear);
}

TEST_F(NativePanelTest, LateEventsOfADisposedOrReplacedAdReachNothing) {
  native_ad_settings().impression_delay = 1;
  native_ad_settings().creatives.push_back({"First", "", "", "Sponsored", "Go"});
  native_ad_settings().creatives.push_back({"Second", "", "", "Sponsored", "Go"});
  auto panel = make_panel(NAd_Placement::Pause);
  panel->object().set_active(true);
  rt.step(2);  // loaded and shown; the impression is a second away
  ASSERT_TRUE(parts_shown(*panel));
  panel->object().set_active(false);  // disposes the shown ad
  rt.advance(2);
  EXPECT_EQ(log_count("impressionlog"), 0);  // the disposed ad's impression never comes
  tap_on(*panel->mediaView);
  EXPECT_EQ(log_count("sdk fb clicked native pause-1"), 0);

  // An ad replaced while its load was in flight: its answer reaches neither panel nor parts.
  ad_exchange().network_settings(AdNetwork::AudienceNetwork).latency = 1;
  panel->object().set_active(true);  // asks (answer in 1 s)...
  rt.step();
  panel->object().set_active(false);
  ad_exchange().network_settings(AdNetwork::AudienceNetwork).latency = 3;
  panel->object().set_active(true);  // ...and asks again (answer in 3 s)
  rt.advance(1.5);
  EXPECT_EQ(panel->advertiserName->text, "First");  // the replaced ad's texts did not arrive
  rt.advance(2);
  EXPECT_EQ(panel->advertiserName->text, "Second");
}

}  // namespace
}  // namespace fps
