// Where the window draws a line of text in its box: centred or aligned, and a line wider
// than its box (a network's long ad text in a native panel) scaled down to stay inside.

#include <gtest/gtest.h>

#include "render/ui_painter.h"

namespace fps::render {
namespace {

TEST(TextPlacement, FitsTheLineInsideItsBox) {
  struct Case {
    float width, height;
    int align;
    UiRect expected;
  };
  const UiRect box{100, 50, 320, 28};
  const Case cases[] = {
      {200, 20, 0, {160, 54, 200, 20}},   // centred
      {200, 20, -1, {100, 54, 200, 20}},  // left
      {200, 20, 1, {220, 54, 200, 20}},   // right
      {640, 20, 0, {100, 59, 320, 10}},   // twice too wide: half the size, the box's width
      {640, 20, -1, {100, 59, 320, 10}},
      {320, 40, 0, {100, 44, 320, 40}},  // as wide as the box: as it is (taller lines stay)
      {0, 0, 0, {260, 64, 0, 0}},        // nothing to draw
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " align " << c.align);
    const UiRect at = text_placement(box, c.width, c.height, c.align);
    EXPECT_FLOAT_EQ(at.x, c.expected.x);
    EXPECT_FLOAT_EQ(at.y, c.expected.y);
    EXPECT_FLOAT_EQ(at.width, c.expected.width);
    EXPECT_FLOAT_EQ(at.height, c.expected.height);
    EXPECT_LE(at.x + at.width, box.x + box.width);
    EXPECT_GE(at.x, box.x);
  }
}

}  // namespace
}  // namespace fps::render
