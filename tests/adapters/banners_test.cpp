#include "adapters/banners.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapters/start_app_back_plugin.h"
#include "platform/scenes.h"
#include "platform/settings.h"
#include "runtime/ui_system.h"
#include "sim/ads/ad_exchange.h"
#include "sim/testing.h"

namespace fps {
namespace {

// "menu" at index 0 and the banner screen at index 1, started there.
class BannersTest : public ::testing::Test {
 protected:
  BannersTest() {
    settings().set_string("StartAppID", "205123456");
    ad_exchange().network_settings(AdNetwork::StartApp).latency = 0;
    rt->add_scene("menu", [] { create_object("menu marker"); });
    rt->add_scene("banners", [this] {
      banners = create_object("Banners")->add_component<Banners>();
      create_object("StartAppBackPlugin")->add_component<StartAppBackPlugin>();
    });
    load_scene(1);
    rt.step(3);  // built, started (both banners asked), filled
  }

  std::vector<std::string> startapp_banners() const {
    std::vector<std::string> found;
    for (const auto& b : ad_exchange().banners()) {
      if (b.network == AdNetwork::StartApp) found.push_back(b.position + " " + b.style);
    }
    return found;
  }
  // The Back button as the last immediate-mode pass drew it.
  const GuiRecord* back_button() {
    for (const auto& drawn : rt->ui().gui_drawn()) {
      if (drawn.kind == GuiRecord::Kind::Button && drawn.text == "Back") return &drawn;
    }
    return nullptr;
  }

  TestRuntime rt;
  Ref<Banners> banners;
};

TEST_F(BannersTest, StartPutsAStandardBannerAtTheBottomAndA3DOneAtTheTop) {
  EXPECT_EQ(startapp_banners(), (std::vector<std::string>{"bottom standard", "top 3d"}));
  const GuiRecord* back = back_button();
  ASSERT_NE(back, nullptr);
  // The third fifth of 720 pixels, full width; the font a twelfth of the short side.
  EXPECT_EQ(back->pixels_from_top_left.x, 0);
  EXPECT_EQ(back->pixels_from_top_left.y, 288);
  EXPECT_EQ(back->pixels_from_top_left.width, 1280);
  EXPECT_EQ(back->pixels_from_top_left.height, 144);
  EXPECT_EQ(banners->back_font_size, 60);
}

TEST_F(BannersTest, TheBackButtonOrTheBackKeyRemovesBothBannersAndReturnsToTheMenu) {
  struct Case {
    const char* what;
    bool back_key;
    ScreenPoint tap;  // pixels from the bottom left; ignored with the back key
    bool leaves;
  };
  // The button spans 288..432 pixels from the top, which on a 720-pixel screen is the same
  // band from the bottom.
  const Case cases[] = {
      {"a tap in the middle of the button", false, {640, 360}, true},
      {"a tap at its left edge, low in the band", false, {1, 290}, true},
      {"a tap just above the button", false, {640, 440}, false},
      {"a tap just below the button", false, {640, 280}, false},
      {"the back key", true, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (active_scene_name() != "banners") {
      load_scene(1);
      rt.step(3);
    }
    ASSERT_EQ(startapp_banners().size(), 2u);
    if (c.back_key) {
      rt->input().press_back();
    } else {
      rt->input().tap(c.tap);
    }
    rt.step();
    EXPECT_EQ(active_scene_name(), c.leaves ? "menu" : "banners");
    EXPECT_EQ(startapp_banners().empty(), c.leaves);
  }
}

TEST(BannersPortraitTest, APortraitScreenSizesTheFontFromItsWidth) {
  TestRuntime rt;
  rt->ui() = UiSystem(600, 1000);
  auto banners = create_object("Banners")->add_component<Banners>();
  rt.step();
  EXPECT_EQ(banners->back_font_size, 50);  // 600 / 12
  ASSERT_FALSE(rt->ui().gui_drawn().empty());
  EXPECT_EQ(rt->ui().gui_drawn().back().pixels_from_top_left.y, 400);  // 2 * (1000 / 5)
}

}  // namespace
}  // namespace fps
