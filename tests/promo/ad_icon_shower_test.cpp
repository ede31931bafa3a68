// The icon carousel: its enable sequence, the rotation with cached and failing pictures, the
// main picture's download and cache, the cross button in running and frozen time, and the
// store link of a tap.

#include "promo/ad_icon_shower.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/time.h"
#include "tests/promo/promo_fixture.h"

namespace fps::testing {
namespace {

class CarouselTest : public PromoTest {
 protected:
  struct Layout {
    bool child = true;     // a first child carrying a raw image
    bool rotation = true;  // AdiconSwitch
  };

  // The carousel as a menu screen carries it, built inactive so its fields are set before
  // its enable sequence runs; `active` false leaves it so.
  Ref<AdIcon_Shower> make_carousel(Layout layout = Layout{true, true}, bool active = true) {
    auto canvas = create_object("MenuCanvas");
    canvas->add_component<Canvas>();
    carousel_object = create_object("AdIcon", canvas);
    carousel_object->set_active(false);
    carousel_object->add_component<RectTransform>()->size = Vec2{128, 128};
    carousel_object->add_component<RawImage>();
    auto button = carousel_object->add_component<Button>();
    shower = carousel_object->add_component<AdIcon_Shower>();
    shower->AdiconSwitch = layout.rotation;
    button->add_listener([s = shower] {
      if (s) s->on_Icon_Click();
    });
    if (layout.child) {
      child = create_object("AdIconNext", carousel_object);
      child->add_component<RectTransform>()->size = Vec2{56, 56};
      child->add_component<RawImage>();
      child->set_active(false);
    }
    // Without a child icon the cross sits beside the carousel: a first child would be taken
    // for the child icon.
    cross = create_object("AdIconCross", layout.child ? carousel_object : canvas);
    cross->add_component<RectTransform>()->size = Vec2{40, 40};
    cross->add_component<Button>()->add_listener([s = shower] {
      if (s) s->OnCrossbtn();
    });
    if (active) carousel_object->set_active(true);
    return shower;
  }

  void list_icons(const std::vector<int>& apps) {
    store->Iconlist.clear();
    for (int app : apps) store->Iconlist.push_back(link(app));
  }
  void cache_icons(const std::vector<int>& apps) {
    for (int app : apps) cache(app, "#icon");
  }
  // Runs frames until `seconds` of real time have passed since `since`.
  void advance_to(double since, double seconds) { rt.advance(since + seconds - real_time()); }
  void reenable() {
    carousel_object->set_active(false);
    carousel_object->set_active(true);
  }
  int main_app() const { return app_shown(*carousel_object); }
  int app_of_link(const std::string& entry) const {
    return app_of_package(ReaderXMLController::Get_package(entry, ".").value_or(""));
  }
  std::vector<std::string> opened() { return rt.device().opened_urls(); }

  Ref<SceneObject> carousel_object, child, cross;
  Ref<AdIcon_Shower> shower;
};

// --- the enable sequence

TEST_F(CarouselTest, HidesItselfUntilTheConfigurationHasIconsToShow) {
  struct Case {
    std::string name;
    bool store, parsed, house_ads, listed;
  } cases[] = {
      {"NoStore", false, true, true, true},
      {"ConfigurationNotDone", true, false, true, true},
      {"HouseAdsOff", true, true, false, true},
      {"EmptyIconList", true, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store->is_ParsingDone = c.parsed;
    store->checkAdIcon = c.house_ads;
    list_icons(c.listed ? std::vector<int>{0, 1} : std::vector<int>{});
    cache_icons({0, 1});
    store->icon_firstload = store->icon_iterate = true;
    if (!c.store) ReaderXMLController::instance = Ref<ReaderXMLController>();
    make_carousel();
    EXPECT_FALSE(carousel_object->active_self());
    // Enabled again and again: the rotation step at the start of each enable has nothing to
    // draw from and the carousel stays hidden.
    for (int i = 0; i < 3; ++i) {
      carousel_object->set_active(true);
      EXPECT_FALSE(carousel_object->active_self());
    }
    EXPECT_TRUE(shower->tempChild_iconurl.empty());
    rt.advance(7);
    EXPECT_FALSE(rt.log().contains("icon not find"));
    destroy(carousel_object->parent());
    rt.step();
    ReaderXMLController::instance = store;
  }
}

TEST_F(CarouselTest, WithNothingCachedYetItStaysUpWithoutAPictureAndATapOpensNothing) {
  list_icons({0, 1});
  cache_icons({0, 1});  // on disk, but the catalogue has not vouched for them
  make_carousel();
  EXPECT_TRUE(carousel_object->active_self());
  EXPECT_FALSE(carousel_object->get_component<RawImage>()->enabled());
  ASSERT_TRUE(carousel_object->get_component<Button>()->press());
  rt.advance(12);
  EXPECT_TRUE(opened().empty());
  EXPECT_FALSE(child->active_self());
  EXPECT_EQ(main_app(), -1);
}

// --- the rotation

TEST_F(CarouselTest, RotationWithEveryPictureCachedShowsTheAppDrawnTwoRotationsBeforeAndLinksToIt) {
  list_icons({0, 1, 2, 3});
  cache_icons({0, 1, 2, 3});
  store->icon_firstload = store->icon_iterate = true;
  // The rotation runs in real time: a frozen game does not stop it.
  set_time_scale(0);
  rt.step();
  const double start = real_time();
  make_carousel();
  const int first = main_app();
  ASSERT_NE(first, -1);
  EXPECT_EQ(app_of_package(shower->temp_addpackage), first);

  constexpr double kRotation = 5.8;
  std::vector<int> shown, drawn;
  for (int rotation = 0; rotation < 6; ++rotation) {
    SCOPED_TRACE("rotation " + std::to_string(rotation + 1));
    const double begin = kRotation * rotation;
    advance_to(start, begin + 3.1);
    EXPECT_TRUE(child->active_self());  // the child icon came in at 3 s
    advance_to(start, begin + 4.9);
    shown.push_back(main_app());
    // What is shown is what a tap links to.
    EXPECT_EQ(app_of_package(shower->temp_addpackage), shown.back());
    advance_to(start, begin + 5.9);
    drawn.push_back(app_of_link(shower->tempChild_iconurl));
  }
  EXPECT_EQ(shown[0], first);
  EXPECT_EQ(shown[1], first);
  EXPECT_NE(shown[2], first);  // the first change comes in the third rotation
  for (std::size_t k = 2; k < shown.size(); ++k) EXPECT_EQ(shown[k], drawn[k - 2]) << "rotation " << k + 1;
  EXPECT_EQ(requests_for(0) + requests_for(1) + requests_for(2) + requests_for(3), 0);

  ASSERT_TRUE(carousel_object->get_component<Button>()->press());
  ASSERT_FALSE(opened().empty());
  EXPECT_EQ(opened().back(), std::string("market://details?id=") + kApps[static_cast<std::size_t>(main_app())]);
}

TEST_F(CarouselTest, AChildPictureThatCannotBeFetchedHidesTheChildAndEndsTheRotation) {
  // Only the first picture is cached; the second app's picture is not on the server either.
  list_icons({0, 1});
  cache_icons({0});
  store->icon_firstload = true;
  const double start = real_time();
  make_carousel();
  EXPECT_EQ(main_app(), 0);

  // Rotation 1 brings app 0 in on the child; rotation 2 shows it again and then asks the
  // child for the package of the main icon's new link, app 1, which is not cached: its
  // download fails at the start of rotation 3, which then ends the rotation.
  advance_to(start, 3.1);
  EXPECT_TRUE(child->active_self());
  advance_to(start, 11.7);
  // The server's 404 comes back after some wall time, so on a slow machine it may already
  // be in: until it is, the child stays.
  if (!rt.log().contains("icon not find")) {
    EXPECT_TRUE(child->active_self());
  }
  ASSERT_TRUE(rt.run_until([&] { return rt.log().contains("icon not find"); }));
  EXPECT_EQ(rt.log().count("icon not find"), 1);
  EXPECT_EQ(requests_for(1), 1);
  EXPECT_FALSE(child->active_self());
  EXPECT_FALSE(shower->is_childimage);
  advance_to(start, 40);
  EXPECT_EQ(rt.log().count("icon not find"), 1);
  EXPECT_EQ(shower->loopturn, 1);
  EXPECT_TRUE(carousel_object->active_self());
  EXPECT_EQ(main_app(), 0);
  EXPECT_EQ(shower->temp_addpackage, kApps[0]);
  EXPECT_FALSE(std::filesystem::exists(cache_file(1, "#icon")));

  // A later enable starts it again.
  const double again = real_time();
  reenable();
  advance_to(again, 3.1);
  EXPECT_TRUE(child->active_self());
}

TEST_F(CarouselTest, WithoutAChildIconItShowsOnePictureAndNeverRotates) {
  struct Case {
    std::string name;
    Layout layout;
  } cases[] = {{"RotationOff", {true, false}}, {"NoChildObject", {false, true}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    list_icons({0, 1, 2});
    cache_icons({0, 1, 2});
    store->icon_firstload = store->icon_iterate = true;
    make_carousel(c.layout);
    EXPECT_EQ(main_app(), app_of_package(shower->temp_addpackage));
    // Three enables in a row without a child picture: the third runs the next-image step,
    // which has no child icon to bring a picture in on.
    for (int i = 0; i < 3; ++i) {
      reenable();
      EXPECT_TRUE(carousel_object->active_self());
      const std::string shown = shower->temp_addpackage;
      EXPECT_EQ(main_app(), app_of_package(shown));
      rt.advance(6);
      EXPECT_EQ(shower->temp_addpackage, shown);
      EXPECT_EQ(main_app(), app_of_package(shown));
    }
    rt.advance(20);
    EXPECT_FALSE(shower->is_childimage);
    EXPECT_TRUE(shower->tempChild_iconurl.empty());
    if (child) {
      EXPECT_FALSE(child->active_self());
    }
    EXPECT_FALSE(rt.log().contains("icon not find"));
    destroy(carousel_object->parent());
    rt.step();
  }
}

// --- the main picture

TEST_F(CarouselTest, AMissingMainPictureIsDownloadedShownAndCachedOrHidesTheCarousel) {
  // A picture header claiming 16384 x 16384 pixels, in a file of a few bytes.
  Bytes huge = png_bytes(1, 1);
  for (int at : {16, 20}) {
    huge[static_cast<std::size_t>(at + 2)] = 0x40;  // 0x00004000 = 16384, big-endian
    huge[static_cast<std::size_t>(at + 3)] = 0;
  }
  struct Case {
    std::string name;
    bool served;
    Bytes cached;  // what the cache file holds beforehand; empty: no file
    bool shown;
    const char* line;
  } cases[] = {
      {"Served", true, {}, true, nullptr},
      {"NotFound", false, {}, false, "icon not find"},
      {"CacheIsNoPicture", false, Bytes{'n', 'o', 't'}, false, "icon not decoded: "},
      {"CacheClaimsAHugePicture", false, huge, false,
       "icon not decoded: image decode failed: 16384 x 16384 pixels is more than 16777216 (too large)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rt.log().clear();
    std::filesystem::remove(cache_file(2, "#icon"));
    server.drop(std::string("/") + kApps[2] + ".png");
    if (c.served) serve(2);
    if (!c.cached.empty()) {
      ASSERT_TRUE(files().write_all_bytes(cache_file(2, "#icon"), c.cached));
    }
    list_icons({2});
    store->icon_firstload = store->icon_iterate = true;
    make_carousel({true, false});
    ASSERT_TRUE(rt.run_until([&] { return main_app() != -1 || !carousel_object->active_self(); }));
    EXPECT_EQ(carousel_object->active_self(), c.shown);
    if (c.shown) {
      EXPECT_EQ(main_app(), 2);
      Result<Bytes> written = files().read_all_bytes(cache_file(2, "#icon"));
      ASSERT_TRUE(written);
      EXPECT_EQ(written.value(), png_bytes(width_of(2), 8));
      // Shown from the cache from now on.
      reenable();
      EXPECT_EQ(main_app(), 2);
      EXPECT_EQ(requests_for(2), 1);
    } else {
      EXPECT_TRUE(logged_prefix(c.line)) << c.line;
      // A cache file that does not decode is gone, for the next caching walk to fetch again.
      EXPECT_FALSE(std::filesystem::exists(cache_file(2, "#icon")));
      EXPECT_EQ(logged_prefix("Promotion image removed from the cache, to be fetched again: " + cache_file(2, "#icon")),
                !c.cached.empty());
    }
    destroy(carousel_object->parent());
    rt.step();
  }
}

// --- the cross button

TEST_F(CarouselTest, TheCrossHidesTheCarouselForTenSecondsOfGameTime) {
  struct Case {
    std::string name;
    bool paused;
  } cases[] = {{"Running", false}, {"Paused", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    list_icons({0, 1, 2});
    cache_icons({0, 1, 2});
    store->icon_firstload = store->icon_iterate = true;
    make_carousel({true, false});
    set_time_scale(c.paused ? 0.0f : 1.0f);
    rt.step();
    ASSERT_TRUE(cross->get_component<Button>()->press());
    EXPECT_FALSE(carousel_object->active_self());
    EXPECT_TRUE(shower->is_invoking());  // the timer runs while the carousel is inactive
    if (c.paused) {
      // A timed call: frozen game time keeps the carousel hidden however long the pause.
      rt.advance(60);
      EXPECT_FALSE(carousel_object->active_self());
      set_time_scale(1);
      rt.step();
    }
    rt.advance(9.9);
    EXPECT_FALSE(carousel_object->active_self());
    rt.advance(0.2);
    EXPECT_TRUE(carousel_object->active_self());
    // It came back through its enable sequence: a picture again, and a link that matches.
    EXPECT_NE(main_app(), -1);
    EXPECT_EQ(main_app(), app_of_package(shower->temp_addpackage));
    EXPECT_FALSE(shower->is_invoking());
    destroy(carousel_object->parent());
    rt.step();
  }
}

TEST_F(CarouselTest, ACarouselDestroyedWhileHiddenByItsCrossNeverComesBack) {
  list_icons({0});
  cache_icons({0});
  store->icon_firstload = store->icon_iterate = true;
  make_carousel();
  shower->OnCrossbtn();
  shower->OnCrossbtn();  // hidden already: no second timer
  destroy(carousel_object->parent());
  rt.advance(12);
  EXPECT_FALSE(carousel_object);
  EXPECT_FALSE(shower);
}

}  // namespace
}  // namespace fps::testing
