// The house full-screen card: which entry it shows, its picture from the cache or the
// network, its close paths and the banner request they make, its store link, its enable
// sequence, a card whose events come after it closed, and the banners that must not come
// up over it.

#include "promo/full_screen_inters_controller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "adapters/fb_banner_event_handler.h"
#include "mediation/adscaller.h"
#include "mediation/house_ad_screen.h"
#include "platform/input.h"
#include "platform/web.h"
#include "sim/ads/ad_exchange.h"
#include "tests/promo/promo_fixture.h"

namespace fps::testing {
namespace {

class HouseCardTest : public PromoTest {
 protected:
  HouseCardTest() {
    for (int app = 0; app < static_cast<int>(kApps.size()); ++app) store->FullInst_list.push_back(link(app));
  }
  void cache_cards() {
    for (int app = 0; app < static_cast<int>(kApps.size()); ++app) cache(app, "%fulladd");
  }
  static bool card_loaded() { return is_scene_loaded(MainAdsManagerController::kHouseAdScene); }
  static Ref<SceneObject> picture() { return find_object("FullScreenAd"); }
  static Ref<Button> close_button() {
    Ref<SceneObject> close = find_object("CloseAd");
    return close ? close->get_component<Button>() : Ref<Button>();
  }
  std::vector<std::string> opened() { return rt.device().opened_urls(); }

  // The ads object with the banner hand-over's first two networks; banners answer after
  // `latency` seconds.
  void make_ads(double latency) {
    for (AdNetwork network : {AdNetwork::AudienceNetwork, AdNetwork::AdMob}) {
      ad_exchange().network_settings(network).latency = latency;
    }
    store->AdmobRec = "admob-rec";
    auto ads_object = create_object("AdsCaller");
    fb_banner = ads_object->add_component<FB_BannerEventHandler>();
    ads = ads_object->add_component<Adscaller>();
    manager = ads_object->add_component<MainAdsManagerController>();
  }
  static int banner_requests(AdNetwork network) {
    int n = 0;
    for (const auto& r : ad_exchange().requests()) n += r.network == network && r.kind == AdKind::Banner;
    return n;
  }
  // A banner on screen at the top (of `network`, or of any).
  static bool top_banner_visible(std::optional<AdNetwork> network = std::nullopt) {
    for (const auto& b : ad_exchange().banners()) {
      if (b.visible && b.position == "top" && (!network || b.network == *network)) return true;
    }
    return false;
  }

  Ref<FB_BannerEventHandler> fb_banner;
  Ref<Adscaller> ads;
  Ref<MainAdsManagerController> manager;
};

// --- which entry, and its picture

TEST_F(HouseCardTest, ShowsTheFirstEntryUntilEveryImageIsCachedThenAnyAtRandom) {
  cache_cards();
  struct Case {
    std::string name;
    bool iterate;
    std::set<int> expected;
  } cases[] = {{"FirstOnly", false, {0}}, {"AllCached", true, {0, 1, 2, 3, 4}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store->fullinters_firstload = true;
    store->fullinters_iterate = c.iterate;
    std::set<int> seen;
    for (int showing = 0; showing < 40; ++showing) {
      Ref<FullScreen_IntersController> card = open_card();
      ASSERT_TRUE(card);
      const int shown = app_shown(*card->picture);
      EXPECT_EQ(app_of_package(card->temp_addpackage), shown);
      EXPECT_EQ(card->temp_iconurl, link(shown));
      seen.insert(shown);
      card->on_CloseButton();
      rt.step();
    }
    EXPECT_EQ(seen, c.expected);
  }
  for (int app = 0; app < static_cast<int>(kApps.size()); ++app) EXPECT_EQ(requests_for(app), 0);  // all cached
}

TEST_F(HouseCardTest, WithNeitherFlagTheCardStaysEmptyUntilClosed) {
  cache_cards();
  Ref<FullScreen_IntersController> card = open_card();
  ASSERT_TRUE(card);
  rt.advance(2);
  EXPECT_EQ(app_shown(*card->picture), -1);
  EXPECT_TRUE(card->temp_addpackage.empty());
  ASSERT_TRUE(card->picture->get_component<Button>()->press());
  EXPECT_TRUE(opened().empty());  // no app on it, no store page
  ASSERT_TRUE(close_button()->press());
  rt.step();
  EXPECT_FALSE(card_loaded());
}

TEST_F(HouseCardTest, AnUncachedPictureIsDownloadedAndCachedOrItsObjectHides) {
  store->fullinters_firstload = true;
  // Not served: the picture object hides, the close button still closes the card.
  Ref<FullScreen_IntersController> card = open_card();
  ASSERT_TRUE(rt.run_until([&] { return rt.log().contains("icon not find"); }));
  EXPECT_FALSE(picture());
  ASSERT_TRUE(close_button());
  ASSERT_TRUE(close_button()->press());
  rt.step();
  EXPECT_FALSE(card_loaded());
  EXPECT_FALSE(house_ad_covering());

  serve(0);
  card = open_card();
  ASSERT_TRUE(rt.run_until([&] { return app_shown(*card->picture) == 0; }));
  Result<Bytes> written = files().read_all_bytes(cache_file(0, "%fulladd"));
  ASSERT_TRUE(written);
  EXPECT_EQ(written.value(), png_bytes(width_of(0), 8));
  EXPECT_FALSE(std::filesystem::exists(cache_file(0, "#icon")));  // the card's own key
}

TEST_F(HouseCardTest, TheBackKeyStillClosesTheCardAfterItsPictureFailed) {
  store->fullinters_firstload = true;  // not served: the picture fails and its object hides
  Ref<FullScreen_IntersController> card = open_card();
  ASSERT_TRUE(rt.run_until([&] { return rt.log().contains("icon not find"); }));
  ASSERT_FALSE(picture());
  rt->input().press_back();
  rt.step();
  EXPECT_FALSE(card_loaded());
  EXPECT_FALSE(house_ad_covering());
}

// --- closing, the banner request and the store link

TEST_F(HouseCardTest, TheCloseButtonAndTheBackKeyCloseAlikeAndAskForTheBanner) {
  cache_cards();
  store->fullinters_firstload = true;
  store->FB_BannerId = "fb-banner";
  make_ads(0);
  rt.advance(0.5);
  struct Case {
    std::string name;
    bool back_key;
  } cases[] = {{"CloseButton", false}, {"BackKey", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    manager->show_My_Inster();  // banners down, the card up
    rt.step();
    ASSERT_TRUE(card_loaded());
    EXPECT_TRUE(house_ad_covering());
    EXPECT_FALSE(fb_banner->is_baner_on);
    const int requested = banner_requests(AdNetwork::AudienceNetwork);
    rt.log().clear();
    if (c.back_key) {
      rt->input().press_back();
    } else {
      ASSERT_TRUE(close_button()->press());
    }
    rt.step();
    EXPECT_FALSE(card_loaded());
    EXPECT_FALSE(house_ad_covering());
    EXPECT_EQ(rt.log().count("scene: unload \"FullScrenInstertitial\""), 1);
    EXPECT_EQ(banner_requests(AdNetwork::AudienceNetwork), requested + 1);
    rt.step(2);
    EXPECT_TRUE(fb_banner->is_baner_on);
    EXPECT_TRUE(top_banner_visible());
  }
}

TEST_F(HouseCardTest, TappingThePictureOpensTheStorePageOfTheShownAppAndLeavesTheCardOpen) {
  cache_cards();
  store->fullinters_firstload = store->fullinters_iterate = true;
  Ref<FullScreen_IntersController> card = open_card();
  const int shown = app_shown(*card->picture);
  ASSERT_NE(shown, -1);
  ASSERT_TRUE(card->picture->get_component<Button>()->press());
  ASSERT_EQ(opened().size(), 1u);
  EXPECT_EQ(opened()[0], std::string("market://details?id=") + kApps[static_cast<std::size_t>(shown)]);
  rt.step();
  EXPECT_TRUE(card_loaded());
  EXPECT_TRUE(card);
}

TEST_F(HouseCardTest, WithHouseAdsOffOrTheConfigurationNotDoneTheCardRemovesItselfAtOnce) {
  cache_cards();
  store->fullinters_firstload = true;
  for (bool parsed : {false, true}) {
    store->is_ParsingDone = parsed;
    store->checkAdIcon = !parsed;  // one of the two is off
    Ref<FullScreen_IntersController> card = open_card();
    ASSERT_TRUE(card);
    EXPECT_EQ(app_shown(*card->picture), -1);
    EXPECT_FALSE(house_ad_covering());
    rt.step();
    EXPECT_FALSE(card_loaded());
  }
}

// --- late events

TEST_F(HouseCardTest, ACardClosedWhileItsPictureDownloadsHearsNothingOfItAfterwards) {
  store->fullinters_firstload = true;
  serve(0);
  server.stall(std::string("/") + kApps[0] + ".png", 0.3);
  Ref<FullScreen_IntersController> card = open_card();
  ASSERT_TRUE(card);
  ASSERT_TRUE(rt.run_until([&] { return requests_for(0) == 1; }));
  card->on_CloseButton();
  rt.step();
  EXPECT_FALSE(card);
  ASSERT_TRUE(rt.run_until([] { return web().in_flight() == 0; }));  // the answer arrives
  rt.step(3);
  EXPECT_FALSE(std::filesystem::exists(cache_file(0, "%fulladd")));
  EXPECT_FALSE(rt.log().contains("icon not find"));
}

TEST_F(HouseCardTest, ASecondCloseOrATapInTheFrameOfTheCloseDoesNothing) {
  cache_cards();
  store->fullinters_firstload = true;
  store->FB_BannerId = "fb-banner";
  make_ads(0.2);
  rt.advance(0.5);
  manager->show_My_Inster();
  rt.step();
  Ref<FullScreen_IntersController> card = find_object("FullScrenCanvas")->get_component<FullScreen_IntersController>();
  const int requested = banner_requests(AdNetwork::AudienceNetwork);
  rt.log().clear();
  // The close button and the back key in one frame, and a tap on the picture after them
  // (taps in screen pixels from the bottom left; the card sits in the middle).
  rt->input().tap(ScreenPoint{640 + 190, 360 + 260});
  rt->input().tap(ScreenPoint{640, 360});
  rt->input().press_back();
  rt.step();
  EXPECT_TRUE(rt.log().contains("ui: pressed CloseAd"));
  EXPECT_TRUE(rt.log().contains("ui: pressed FullScreenAd"));
  EXPECT_FALSE(card);
  EXPECT_TRUE(opened().empty());
  EXPECT_EQ(rt.log().count("scene: unload \"FullScrenInstertitial\""), 1);
  EXPECT_EQ(banner_requests(AdNetwork::AudienceNetwork), requested + 1);

  // The same, called directly.
  card = open_card();
  ASSERT_TRUE(card);
  card->on_CloseButton();
  card->on_CloseButton();
  rt->input().press_back();
  card->on_ClickAdButton();
  rt.step();
  EXPECT_EQ(rt.log().count("scene: unload \"FullScrenInstertitial\""), 2);
  EXPECT_TRUE(opened().empty());
  EXPECT_EQ(banner_requests(AdNetwork::AudienceNetwork), requested + 2);
}

TEST_F(HouseCardTest, ACardThatGoesWithASingleSceneLoadFreesTheScreen) {
  cache_cards();
  store->fullinters_firstload = true;
  ASSERT_TRUE(open_card());
  EXPECT_TRUE(house_ad_covering());
  load_scene("menu");
  rt.step();
  EXPECT_FALSE(card_loaded());
  EXPECT_FALSE(house_ad_covering());
}

// --- banners over the card

struct BannerCase {
  std::string name;
  bool fb;  // with an Audience Network id the banner is theirs, without one it is AdMob's
  AdNetwork network;
};

class BannerOverCardTest : public HouseCardTest, public ::testing::WithParamInterface<BannerCase> {};

TEST_P(BannerOverCardTest, ABannerThatLoadsWhileTheCardIsUpStaysHiddenUntilItCloses) {
  const BannerCase& c = GetParam();
  cache_cards();
  store->fullinters_firstload = true;
  if (c.fb) store->FB_BannerId = "fb-banner";
  make_ads(0.5);  // the first banner is on its way
  rt.step();
  manager->show_My_Inster();  // takes the banners down while that one still loads
  rt.step();
  ASSERT_TRUE(card_loaded());
  rt.advance(1);
  ASSERT_GE(banner_requests(c.network), 1);
  EXPECT_FALSE(top_banner_visible());
  if (c.fb) {
    EXPECT_TRUE(rt.log().contains("Ad viewbaner loaded."));
    EXPECT_FALSE(fb_banner->is_baner_on);
  } else {
    EXPECT_TRUE(ads->checkisbanner);  // loaded, waiting hidden
  }
  ASSERT_TRUE(close_button()->press());
  rt.step();
  rt.advance(1);
  EXPECT_TRUE(top_banner_visible(c.network));
}

INSTANTIATE_TEST_SUITE_P(Networks, BannerOverCardTest,
                         ::testing::Values(BannerCase{"AudienceNetwork", true, AdNetwork::AudienceNetwork},
                                           BannerCase{"AdMob", false, AdNetwork::AdMob}),
                         [](const ::testing::TestParamInfo<BannerCase>& info) { return info.param.name; });

}  // namespace
}  // namespace fps::testing
