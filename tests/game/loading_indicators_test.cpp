// The seven loading indicators: the arc that grows and shrinks, the filling bars, the bar
// with a percentage and status word, and the three spinners.

#include <cmath>

#include <gtest/gtest.h>

#include "game/loading_arc.h"
#include "game/loading_bar.h"
#include "game/loading_text.h"
#include "game/spinning_loading.h"
#include "game/stepping_loading.h"
#include "platform/time.h"
#include "sim/testing.h"

namespace fps {
namespace {

constexpr double kFrame = 1.0 / 60;

// An indicator object with its rectangle and image (at `fill`), after the frame in which it
// started and ran its first frame.
template <class T>
Ref<T> make_indicator(TestRuntime& rt, Ref<Image>* image = nullptr, float fill = 1) {
  Ref<SceneObject> object = create_object("indicator");
  object->add_component<RectTransform>();
  Ref<Image> picture = object->add_component<Image>();
  picture->set_fill_amount(fill);
  Ref<T> indicator = object->add_component<T>();
  if (image) *image = picture;
  rt.step(1, kFrame);
  return indicator;
}

float z_angle(const Component& c) { return c.transform().euler_angles().z; }

TEST(Loading, ArcGrowsToThreeTenthsThenShrinksBelowTwoHundredthsAndRepeats) {
  TestRuntime rt;
  Ref<Image> image;
  Ref<Loading> arc = make_indicator<Loading>(rt, &image);
  image->set_fill_amount(0);
  std::vector<float> fills;
  for (int k = 0; k < 260; ++k) {
    rt.step();
    fills.push_back(image->fill_amount());
  }
  int peaks = 0;
  int troughs = 0;
  float previous = 0;
  for (std::size_t k = 0; k < fills.size(); ++k) {
    float step = fills[k] - previous;
    // Per frame: +0.005 growing, -0.01 shrinking, or a turn-around frame with no change.
    bool known = std::abs(step - 0.005f) < 1e-4f || std::abs(step + 0.01f) < 1e-4f || std::abs(step) < 1e-6f;
    EXPECT_TRUE(known) << "frame " << k << " step " << step;
    if (std::abs(step) < 1e-6f && k > 0) {
      if (fills[k] >= 0.3f) {
        ++peaks;
        EXPECT_LT(fills[k], 0.3051f);
      } else {
        ++troughs;
        EXPECT_LT(fills[k], 0.02f);
        EXPECT_GE(fills[k], 0.0f);
      }
    }
    previous = fills[k];
  }
  EXPECT_GE(peaks, 2);
  EXPECT_GE(troughs, 1);
  // It also spins counter-clockwise at 200 degrees a second.
  float before = z_angle(*arc);
  rt.step();
  EXPECT_NEAR(std::fmod(z_angle(*arc) - before + 360.0f, 360.0f), 200.0f / 60, 0.01f);
}

template <class Bar>
void check_bar_fills_and_restarts() {
  TestRuntime rt;
  Ref<Image> image;
  Ref<Bar> bar = make_indicator<Bar>(rt, &image, 0.7f);
  EXPECT_NEAR(image->fill_amount(), 1.0f / 60, 1e-5f);  // emptied when started, then one frame
  bar->speed = 0.5f;
  rt.advance(1.0);
  EXPECT_NEAR(image->fill_amount(), 1.0f / 60 + 0.5f, 0.01f);
  int frames_to_full = 0;
  while (image->fill_amount() < 1.0f && frames_to_full < 100) {
    rt.step();
    ++frames_to_full;
  }
  EXPECT_EQ(image->fill_amount(), 1.0f);
  rt.step();
  EXPECT_EQ(image->fill_amount(), 0.0f);
  rt.step();
  EXPECT_NEAR(image->fill_amount(), 0.5f / 60, 1e-4f);
}

TEST(LoadingBars, FillFromEmptyToFullThenRestart) {
  check_bar_fills_and_restarts<loadingbar>();
  check_bar_fills_and_restarts<loadingcolorful>();
}

TEST(LoadingText, PercentageAndStatusWordPerStep) {
  struct Case {
    float fill_before;
    std::string text;
    std::string status;  // "old": the status word is left as it was
  };
  // speed 0.5 at 60 frames a second adds 1/120 of a bar per frame.
  const Case cases[] = {
      {0.0f, "0%", "old"},
      {0.002f, "1%", "Loading"},
      {0.325f, "33%", "Loading"},
      {0.335f, "34%", "Loading..."},
      {0.67f, "67%", "Loading..."},
      {0.675f, "68%", "Please wait..."},
      {0.995f, "100%", "Please wait..."},
      {1.0f, "0%", "old"},  // full: back to empty, status word kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fill_before);
    TestRuntime rt;
    Ref<SceneObject> labels = create_object("labels");
    Ref<Text> percent = create_object("percent", labels)->add_component<Text>();
    Ref<Text> status = create_object("status", labels)->add_component<Text>();
    Ref<Image> image;
    Ref<SceneObject> object = create_object("indicator");
    object->add_component<RectTransform>();
    image = object->add_component<Image>();
    Ref<loadingtext> indicator = object->add_component<loadingtext>();
    indicator->speed = 0.5f;
    indicator->text = percent;
    indicator->textNormal = status;
    rt.step();  // started
    status->text = "old";
    image->set_fill_amount(c.fill_before);
    rt.step(1, kFrame);
    EXPECT_EQ(percent->text, c.text);
    EXPECT_EQ(status->text, c.status);
    if (c.fill_before == 1.0f) {
      EXPECT_EQ(image->fill_amount(), 0.0f);
    }
  }
}

TEST(LoadingText, AWholeCycleWalksThroughTheThreeWords) {
  TestRuntime rt;
  Ref<Text> percent = create_object("percent")->add_component<Text>();
  Ref<Text> status = create_object("status")->add_component<Text>();
  Ref<SceneObject> object = create_object("indicator");
  object->add_component<Image>();
  Ref<loadingtext> indicator = object->add_component<loadingtext>();
  indicator->speed = 0.5f;
  indicator->text = percent;
  indicator->textNormal = status;
  rt.step();
  std::vector<std::string> words;
  for (int k = 0; k < 125; ++k) {
    rt.step();
    if (words.empty() || words.back() != status->text) words.push_back(status->text);
    if (percent->text == "0%" && k > 10) break;
  }
  EXPECT_EQ(words, (std::vector<std::string>{"Loading", "Loading...", "Please wait..."}));
  EXPECT_EQ(percent->text, "0%");
}

TEST(Spinners, DirectionAndSpeed) {
  TestRuntime rt;
  Ref<rotatetotate> counter_clockwise = make_indicator<rotatetotate>(rt);
  Ref<SimpleLoading> clockwise = make_indicator<SimpleLoading>(rt);
  Vec3 a = counter_clockwise->transform().euler_angles();
  Vec3 b = clockwise->transform().euler_angles();
  rt.step(3, kFrame);
  EXPECT_NEAR(std::fmod(z_angle(*counter_clockwise) - a.z + 360.0f, 360.0f), 10.0f, 0.01f);
  EXPECT_NEAR(std::fmod(z_angle(*clockwise) - b.z + 360.0f, 360.0f), 350.0f, 0.01f);
  set_time_scale(0);  // frame time 0: they stand still
  rt.step();
  Vec3 frozen = counter_clockwise->transform().euler_angles();
  rt.step(5);
  EXPECT_NEAR(counter_clockwise->transform().euler_angles().z, frozen.z, 1e-4f);
}

TEST(SimpleRotate, TicksInSeventyTwoDegreeSteps) {
  TestRuntime rt;
  Ref<simplerotate> ticker = make_indicator<simplerotate>(rt);
  ticker->currentvalue = 0;
  // 200 steps a second at 60 frames a second: 3.33 steps per frame.
  const std::pair<float, float> cases[] = {
      {3.333f, 360 - 3 * 72},  // step 3
      {6.667f, 360 - 72},      // step 6, one turn on
      {10.0f, 0},              // step 10: two full turns
  };
  for (auto [value, z] : cases) {
    rt.step(1, kFrame);
    EXPECT_NEAR(ticker->currentvalue, value, 0.01f);
    EXPECT_NEAR(std::fmod(z_angle(*ticker) + 0.001f, 360.0f), z, 0.01f) << value;
  }
  // A value far beyond any int still lands on one of the five places.
  ticker->currentvalue = 3.0e9f;
  rt.step(1, kFrame);
  float z = std::fmod(z_angle(*ticker) + 0.001f, 360.0f);
  EXPECT_NEAR(std::fmod(z + 0.01f, 72.0f), 0.0f, 0.05f);
}

TEST(LoadingIndicators, WithoutAnImageTheyOnlySpin) {
  TestRuntime rt;
  for (int k = 0; k < 2; ++k) {
    Ref<SceneObject> object = create_object("bare");
    object->add_component<Loading>();
    object->add_component<loadingbar>();
    object->add_component<loadingtext>();
  }
  rt.step(10);
  SUCCEED();  // nothing to fill, nothing dereferenced
}

}  // namespace
}  // namespace fps
