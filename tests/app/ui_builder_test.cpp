// The builders' widgets on screens of other shapes: a widget near an edge of the reference
// screen keeps its distance from that edge, any other keeps its place from the centre, and
// one the size of the screen stretches over it.

#include "app/scenes/ui_builder.h"

#include <gtest/gtest.h>

#include "sim/testing.h"

namespace fps::app {
namespace {

TEST(UiBuilderTest, WidgetsAnchorToTheEdgesTheyComeNearOnAWiderScreen) {
  TestRuntimeOptions options;
  options.screen_width = 2340;  // 1560 x 720 canvas units
  options.screen_height = 1080;
  options.safe_area = {132, 0, 0, 0};  // 88 units on the left
  TestRuntime rt(options);
  auto canvas = make_canvas("c");
  auto page = make_panel(canvas, "page", {0, 0}, {kReferenceWidth, kReferenceHeight}, Color{});
  struct Case {
    const char* name;
    Vec2 position, size;
    Vec2 anchor;
    UiRect rect;
  };
  // Safe area: x 88..1560 (centre 824), y 0..720.
  const Case cases[] = {
      {"left", {-480, -200}, {220, 220}, {0, 0}, {88 + 50, 50, 220, 220}},       // the stick's corner
      {"right", {520, -220}, {160, 160}, {1, 0}, {1560 - 200, 60, 160, 160}},    // fire's
      {"top right", {560, 300}, {140, 80}, {1, 1}, {1560 - 150, 620, 140, 80}},  // pause's
      {"middle", {110, 113}, {220, 54}, {0.5f, 0.5f}, {824, 446, 220, 54}},      // the main column
      {"wide row", {0, -260}, {600, 60}, {0.5f, 0}, {524, 70, 600, 60}},         // along the bottom edge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto widget = make_widget(page, c.name, c.position, c.size);
    Ref<RectTransform> layout = widget->get_component<RectTransform>();
    EXPECT_EQ(layout->anchor, c.anchor);
    const UiRect r = layout->screen_rect();
    EXPECT_FLOAT_EQ(r.x, c.rect.x);
    EXPECT_FLOAT_EQ(r.y, c.rect.y);
    EXPECT_FLOAT_EQ(r.width, c.rect.width);
    EXPECT_FLOAT_EQ(r.height, c.rect.height);
  }
  // The page itself stretches over the whole canvas; a widget inside a dialog is placed from
  // the dialog's centre, unanchored.
  EXPECT_TRUE(page->get_component<RectTransform>()->stretch);
  auto dialog = make_panel(page, "dialog", {0, 0}, {640, 340}, Color{});
  auto inside = make_widget(dialog, "inside", {-140, -70}, {220, 70});
  EXPECT_EQ(inside->get_component<RectTransform>()->anchor, (Vec2{0.5f, 0.5f}));
  const UiRect r = inside->get_component<RectTransform>()->screen_rect();
  EXPECT_FLOAT_EQ(r.x, 824 - 140 - 110);
  EXPECT_FLOAT_EQ(r.y, 360 - 70 - 35);
}

}  // namespace
}  // namespace fps::app
