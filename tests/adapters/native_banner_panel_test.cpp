#include "adapters/native_banner_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "native_panel_fixture.h"

namespace fps {
namespace {

using Ids = std::vector<std::string>;

// True only when all four parts agree with `shown`; a half-shown strip fails for both values, so a
// false result doesn't mean the opposite state.
bool strip_parts(const AdsFBNativeBanner& strip, bool shown) {
  return strip.advertiserName->object().active_self() == shown && strip.sponsored->object().active_self() == shown &&
         strip.iconImage->active_self() == shown && strip.callToActionButton->object().active_self() == shown;
}

TEST_F(NativePanelTest, StripWalksThreeTiersThenStaysInvisible) {
  auto strip = make_strip();
  fail_next(3);
  strip->object().set_active(true);
  rt.advance(2);
  EXPECT_EQ(native_requests(), (Ids{"strip-1", "strip-2", "strip-3"}));
  EXPECT_TRUE(strip_parts(*strip, false));
  EXPECT_EQ(background(*strip), kClear);
  EXPECT_EQ(log_count("nativeadfailedwith-No fill"), 0);  // the strip logs nothing
  EXPECT_EQ(rectangle_requests(), 0);                     // and has no fallback
  strip->object().set_active(false);                      // a failed ad is never disposed
  EXPECT_EQ(log_count("sdk fb destroy native strip-3"), 0);
}

TEST_F(NativePanelTest, StripShowsOnMediaAndIsDisposedWhenDisabled) {
  native_ad_settings().media_delay = 0.5;
  native_ad_settings().creatives.push_back({"Pocket Chef", "unused", "unused", "Sponsored", "Download"});
  auto strip = make_strip();
  fail_next(1);
  strip->object().set_active(true);
  // One frame per answer: strip-1 fails and strip-2 is asked, then strip-2 loads. Its media is
  // still 0.5 s away.
  rt.step(2);  // the first tier failed; the second loaded
  EXPECT_EQ(native_requests(), (Ids{"strip-1", "strip-2"}));
  EXPECT_EQ(strip->advertiserName->text, "Pocket Chef");
  EXPECT_EQ(strip->sponsored->text, "Sponsored");
  EXPECT_EQ(strip->callToActionButton->label->text, "Download");
  EXPECT_TRUE(strip->adChoices->is_bound());
  EXPECT_TRUE(strip_parts(*strip, false));  // hidden until the media is in

  rt.advance(0.6);
  EXPECT_TRUE(strip_parts(*strip, true));
  EXPECT_EQ(background(*strip), kFaint);
  EXPECT_TRUE(strip->dispose_check);
  EXPECT_EQ(log_count("Native ad media downloaded"), 0);  // nothing logged
  EXPECT_NE(strip->iconImage->get_component<audience_network::AdIconView>()->texture, nullptr);
  // tap_on() steps a frame itself, so the click is already logged at the next check.
  tap_on(strip->callToActionButton->object());
  EXPECT_EQ(log_count("sdk fb clicked native strip-2"), 1);

  strip->object().set_active(false);
  EXPECT_FALSE(strip->dispose_check);
  EXPECT_EQ(log_count("sdk fb destroy native strip-2"), 1);
  EXPECT_TRUE(strip_parts(*strip, true));  // the parts are hidden by the next enable, not now

  strip->object().set_active(true);  // back to the first tier, parts hidden again
  EXPECT_TRUE(strip_parts(*strip, false));
  EXPECT_EQ(background(*strip), kClear);
  EXPECT_EQ(native_requests().back(), "strip-1");
  EXPECT_EQ(log_count("sdk fb destroy native strip-2"), 1);  // the disposed ad is only replaced
}

TEST_F(NativePanelTest, DestroyingTheStripDisposesAShownAd) {
  auto strip = make_strip();
  strip->object().set_active(true);
  rt.step(2);
  // Disposal depends on the ad having been shown; without this the destroy count below would prove
  // nothing.
  ASSERT_TRUE(strip->dispose_check);
  destroy(strip->object().ref());
  rt.step();
  EXPECT_EQ(log_count("NativeBannerAdTest was destroyed!"), 1);
  EXPECT_EQ(log_count("sdk fb destroy native strip-1"), 1);
}

TEST_F(NativePanelTest, StripLeftWhileFailingOrWithoutTheStoreAsksNothingMore) {
  ad_exchange().network_settings(AdNetwork::AudienceNetwork).latency = 1;
  auto strip = make_strip();
  fail_next(3);
  strip->object().set_active(true);
  // With 1 s latency, strip-1 fails at about 1 s and strip-2 is due at about 2 s, so disabling at
  // 1.1 s falls between them.
  rt.advance(1.1);  // first failed, second in flight
  strip->object().set_active(false);
  rt.advance(5);
  EXPECT_EQ(native_requests(), (Ids{"strip-1", "strip-2"}));

  destroy(store->object().ref());
  rt.step();
  auto orphan = make_strip();
  orphan->object().set_active(true);
  rt.advance(2);
  // The list is cumulative: still two means the orphan added none.
  EXPECT_EQ(native_requests().size(), 2u);
  EXPECT_TRUE(strip_parts(*orphan, false));
}

// An empty tier id is passed without a request (one line), and a strip enabled before the
// first document asks once one is applied.
TEST_F(NativePanelTest, StripPassesEmptyTiersAndWaitsForTheFirstDocument) {
  store->FB_BannerNativeId = "";
  store->documents_applied = 0;
  auto strip = make_strip();
  strip->object().set_active(true);
  rt.advance(1);
  EXPECT_TRUE(native_requests().empty());
  store->documents_applied = 1;
  rt.step(2);
  EXPECT_EQ(native_requests(), Ids{"strip-2"});
  EXPECT_EQ(log_count("Native banner ad has no placement id, counted as failed: tier 1"), 1);
}

}  // namespace
}  // namespace fps
