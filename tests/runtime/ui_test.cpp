// UI widgets: layout, taps routed to buttons, the immediate-mode pass and the listing tools read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "runtime/testing.h"
#include "runtime/ui_system.h"
#include "runtime/ui_tree.h"

namespace fps {
namespace {

class UiTest : public ::testing::Test {
 protected:
  BareTestRuntime rt;
  std::vector<std::string> pressed;  // handler runs, in order

  Ref<SceneObject> canvas(const std::string& name, int sort_order = 0) {
    auto object = create_object(name);
    object->add_component<Canvas>()->sort_order = sort_order;
    return object;
  }
  // A widget object: a RectTransform centred at `centre` of its parent (anchor 0,0) with `size`.
  Ref<SceneObject> widget(const std::string& name, const Ref<SceneObject>& parent, Vec2 centre, Vec2 size) {
    auto object = create_object(name, parent);
    auto layout = object->add_component<RectTransform>();
    // Anchor (0, 0) is the parent's lower-left corner, so a 100 x 100 widget at (100, 100) covers
    // 50 to 150 on both axes.
    layout->anchor = {0, 0};
    layout->size = size;
    object->transform.local_position = {centre.x, centre.y, 0};
    return object;
  }
  Ref<Button> button(const std::string& name, const Ref<SceneObject>& parent, Vec2 centre, Vec2 size = {100, 100}) {
    auto b = widget(name, parent, centre, size)->add_component<Button>();
    // This listener is added first, so it runs before those a test adds later. It holds its own
    // copy of `name`, because the argument is gone when the handler runs.
    b->add_listener([this, name] { pressed.push_back(name); });
    return b;
  }
  // Taps at reference units (the test runtime's screen is 1280 x 720, so pixels are the same).
  void tap(float x, float y) { rt->input().tap({x, y}); }
};

void expect_rect(const UiRect& got, const UiRect& want, const std::string& what) {
  EXPECT_FLOAT_EQ(got.x, want.x) << what;
  EXPECT_FLOAT_EQ(got.y, want.y) << what;
  EXPECT_FLOAT_EQ(got.width, want.width) << what;
  EXPECT_FLOAT_EQ(got.height, want.height) << what;
}

TEST_F(UiTest, RectanglesFollowAnchorsPositionsScalesAndParents) {
  auto root = canvas("canvas");
  auto add = [&](const std::string& name, const Ref<SceneObject>& parent, Vec2 anchor, Vec2 size, Vec3 position,
                 Vec3 scale = Vec3::one()) {
    auto object = create_object(name, parent);
    auto layout = object->add_component<RectTransform>();
    layout->anchor = anchor;
    layout->size = size;
    object->transform.local_position = position;
    object->transform.local_scale = scale;
    return object;
  };
  add("centred", root, {0.5f, 0.5f}, {100, 40}, {});
  add("top_right", root, {1, 1}, {100, 40}, {-50, -20, 0});
  add("scaled", root, {0.5f, 0.5f}, {100, 40}, {0, 0, 0}, {2, 0.5f, 1});
  add("mirrored", root, {0, 0}, {100, 40}, {50, 20, 0}, {-1, 1, 1});
  auto dialog = add("dialog", root, {0, 0}, {400, 200}, {200, 100, 0});
  add("close", dialog, {1, 0.5f}, {20, 20}, {-10, 0, 0});
  auto group = create_object("group", dialog);  // no RectTransform: fills its parent
  auto inner = add("inner", group, {0.5f, 1}, {40, 10}, {0, -5, 0});
  add("innermost", inner, {0, 0}, {4, 4}, {2, 2, 0});

  struct Case {
    const char* name;
    UiRect rect;
  };
  const Case cases[] = {
      {"canvas", {0, 0, 1280, 720}},   {"centred", {590, 340, 100, 40}}, {"top_right", {1180, 680, 100, 40}},
      {"scaled", {540, 350, 200, 20}}, {"mirrored", {0, 0, 100, 40}},    {"dialog", {0, 0, 400, 200}},
      {"close", {380, 90, 20, 20}},    {"group", {0, 0, 400, 200}},      {"inner", {180, 190, 40, 10}},
      {"innermost", {180, 190, 4, 4}},
  };
  for (const auto& c : cases) {
    auto object = find_object(c.name);
    ASSERT_TRUE(object) << c.name;
    expect_rect(ui_rect_of(*object), c.rect, c.name);
  }
  // A tween moves the widget by moving the object's local position.
  dialog->transform.local_position = {300, 100, 0};
  expect_rect(find_object("close")->get_component<RectTransform>()->screen_rect(), {480, 90, 20, 20}, "moved");
}

TEST_F(UiTest, FillAmountIsClampedToZeroToOne) {
  auto image = widget("bar", canvas("c"), {0, 0}, {10, 10})->add_component<Image>();
  // NaN compares false with everything, so a plain pair of limit comparisons can let it through;
  // here it must become 0.
  const std::pair<float, float> cases[] = {{0.25f, 0.25f}, {1.5f, 1}, {-0.1f, 0}, {1, 1}, {0, 0}, {NAN, 0}};
  for (auto [set, want] : cases) {
    image->set_fill_amount(set);
    EXPECT_EQ(image->fill_amount(), want) << set;
  }
}

TEST_F(UiTest, PressLogsAndRunsHandlersInOrderOnlyWhileInteractableAndLive) {
  auto b = button("Play", canvas("c"), {100, 100});
  std::vector<std::string> order;
  b->add_listener([&] { order.push_back("second"); });
  b->add_listener([&] {
    order.push_back("third");
    b->remove_all_listeners();  // a handler may change the listeners while they run
  });
  EXPECT_TRUE(b->press());
  EXPECT_EQ(pressed, std::vector<std::string>{"Play"});
  // "third" removes the listeners in the middle of its own call, so this also shows that the run
  // survives the change.
  EXPECT_EQ(order, (std::vector<std::string>{"second", "third"}));
  EXPECT_EQ(rt.log().count("ui: pressed Play"), 1);

  EXPECT_TRUE(b->press());  // the listeners are gone: logged, nothing runs
  EXPECT_EQ(pressed.size(), 1u);

  // Cleared so that the final check sees only what the refused presses below logged.
  rt.log().clear();
  // Each of the three blocks (not interactable, component disabled, object inactive) is undone
  // before the next one, so every refusal has a single cause.
  b->interactable = false;
  EXPECT_FALSE(b->press());
  b->interactable = true;
  b->set_enabled(false);
  EXPECT_FALSE(b->press());
  b->set_enabled(true);
  b->object().set_active(false);
  EXPECT_FALSE(b->press());
  // A refused press must not be logged, or the log would claim presses that ran no handler.
  EXPECT_TRUE(rt.log().lines().empty());
}

TEST_F(UiTest, TopmostLiveButtonTakesEachTap) {
  // The high canvas is made first but sorts above; inside a canvas later objects lie above.
  auto top = canvas("top", 5);
  auto low = canvas("low", 0);
  button("under", low, {100, 100});
  button("over", low, {150, 100});
  button("covered", low, {400, 100});
  auto popup = widget("popup", top, {400, 100}, {300, 300});
  button("popup_ok", popup, {150, 150}, {50, 50});  // centred on the popup: at 400,100 on screen
  button("corner", top, {1200, 600});

  struct Case {
    float x, y;
    std::vector<std::string> pressed;
  };
  const Case cases[] = {
      {60, 100, {"under"}},     {120, 100, {"over"}},  // both there: the later one is above
      {400, 100, {"popup_ok"}},                        // the higher canvas, though made first
      {350, 100, {"covered"}},                         // beside the popup's button: the popup itself takes no tap
      {1200, 600, {"corner"}},  {700, 400, {}},
  };
  for (const auto& c : cases) {
    pressed.clear();
    tap(c.x, c.y);
    rt.step();
    EXPECT_EQ(pressed, c.pressed) << c.x << "," << c.y;
  }
}

TEST_F(UiTest, BlockedButtonSwallowsTheTapHiddenOrDisabledOnesLetItThrough) {
  auto c = canvas("c");
  button("below", c, {100, 100});
  auto above = button("above", c, {100, 100});
  auto past_ui = [&] { return rt->ui().taps_past_ui().size(); };

  // A button that is not interactable still covers what lies beneath it, unlike the disabled and
  // inactive ones tested next.
  above->interactable = false;
  tap(100, 100);
  rt.step();
  EXPECT_TRUE(pressed.empty());
  EXPECT_EQ(past_ui(), 0u);  // taken by the blocked button, not handed to the colliders
  EXPECT_FALSE(rt.log().contains("ui: pressed above"));

  above->interactable = true;
  above->set_enabled(false);
  tap(100, 100);
  rt.step();
  EXPECT_EQ(pressed, std::vector<std::string>{"below"});

  pressed.clear();
  above->set_enabled(true);
  above->object().set_active(false);
  tap(100, 100);
  rt.step();
  EXPECT_EQ(pressed, std::vector<std::string>{"below"});

  pressed.clear();
  c->get_component<Canvas>()->set_enabled(false);  // a switched-off canvas draws nothing
  tap(100, 100);
  rt.step();
  EXPECT_TRUE(pressed.empty());
  // With the canvas off, neither button can take the tap, so it passes the UI and is counted once.
  EXPECT_EQ(past_ui(), 1u);
}

// A purchase button destroys itself when pressed: a second tap in the same frame must not
// buy again. It goes past the dying button as past a hidden one.
TEST_F(UiTest, AButtonMarkedForDestructionTakesNoMoreTaps) {
  auto c = canvas("c");
  button("below", c, {100, 100});
  auto buy = button("buy", c, {100, 100});
  buy->add_listener([buy] { destroy(buy->object().ref()); });
  tap(100, 100);
  tap(100, 100);
  rt.step();
  EXPECT_EQ(pressed, (std::vector<std::string>{"buy", "below"}));
  EXPECT_EQ(rt.log().count("ui: pressed buy"), 1);
  EXPECT_FALSE(buy);

  // Marked through its parent, and pressed directly, likewise.
  auto dialog = widget("dialog", c, {600, 300}, {200, 200});
  auto ok = button("ok", dialog, {100, 100});
  pressed.clear();
  destroy(dialog);
  EXPECT_FALSE(ok->press());
  tap(600, 300);
  rt.step();
  EXPECT_TRUE(pressed.empty());
  EXPECT_EQ(rt->ui().taps_past_ui().size(), 1u);
}

TEST_F(UiTest, TapsPressButtonsWhileTheGameIsFrozenInThePhysicsStep) {
  button("Resume", canvas("c"), {100, 100});
  // With time scale 0 no game time passes, so a press that depended on elapsed time would never
  // come and a paused game could not be resumed.
  set_time_scale(0);
  rt.step();
  tap(100, 100);
  // Starts at -1 so that a listener that never ran cannot be mistaken for one that ran in this
  // frame.
  long frame_of_press = -1;
  find_object("Resume")->get_component<Button>()->add_listener([&] { frame_of_press = frame_count(); });
  rt.step();
  EXPECT_EQ(pressed, std::vector<std::string>{"Resume"});
  EXPECT_EQ(frame_of_press, frame_count());
  // Confirms that time really stood still in the step that delivered the press.
  EXPECT_EQ(delta_time(), 0);
}

TEST_F(UiTest, TapsThatMissEveryButtonGoOnToTheNextPhysicsStepInOrder) {
  auto c = canvas("c");
  button("b", c, {100, 100});
  std::vector<std::pair<float, float>> seen;
  // Stands in for whatever reads the leftover taps after the UI. It copies them during the step,
  // because the list is replaced in the next frame.
  rt->add_physics_step([&](bool) {
    for (auto t : rt->ui().taps_past_ui()) seen.emplace_back(t.x, t.y);
  });
  tap(500, 500);
  // The hit is placed between the two misses, so the test shows that taking it out neither drops
  // nor reorders the others.
  tap(100, 100);
  tap(20, 700);
  rt.step();
  EXPECT_EQ(pressed, std::vector<std::string>{"b"});
  EXPECT_EQ(seen, (std::vector<std::pair<float, float>>{{500, 500}, {20, 700}}));
  seen.clear();
  rt.step();
  EXPECT_TRUE(seen.empty());  // a frame's taps are forgotten in the next
}

TEST_F(UiTest, EachTapSeesTheUiThePreviousTapsLeft) {
  auto c = canvas("c");
  auto open = button("Open", c, {100, 100});
  auto dialog = widget("dialog", c, {100, 100}, {200, 200});
  dialog->set_active(false);
  // The dialog's lower-left corner is at 0,0, so "Ok" lies exactly over "Open" once the dialog is
  // active.
  button("Ok", dialog, {100, 100});
  open->add_listener([dialog] { dialog->set_active(true); });
  // Both taps are queued before a single step. The first opens the dialog and the second must then
  // find "Ok"; looking up both targets before running any handler would press "Open" twice.
  tap(100, 100);
  tap(100, 100);
  rt.step();
  EXPECT_EQ(pressed, (std::vector<std::string>{"Open", "Ok"}));
}

TEST(UiSystem, PixelsScaleToReferenceUnitsOnAnotherScreen) {
  BareTestRuntime rt;
  auto c = create_object("c");
  c->add_component<Canvas>();
  auto b = create_object("b", c);
  auto layout = b->add_component<RectTransform>();
  layout->anchor = {1, 0};
  layout->size = {100, 100};
  b->transform.local_position = {-50, 50, 0};  // the bottom-right 100 x 100 units
  int presses = 0;
  b->add_component<Button>()->add_listener([&] { ++presses; });

  UiSystem half(640, 360);
  EXPECT_EQ(half.to_reference({320, 180}), (Vec2{640, 360}));
  half.route_taps({{600, 20}, {500, 20}});  // 1200,40 is on the button; 1000,40 is not
  EXPECT_EQ(presses, 1);
  ASSERT_EQ(half.taps_past_ui().size(), 1u);
  EXPECT_EQ(half.taps_past_ui()[0].x, 500);
  auto centre = button_centre(rt->world(), half, "b");
  ASSERT_TRUE(centre);
  EXPECT_FLOAT_EQ(centre->x, 615);
  EXPECT_FLOAT_EQ(centre->y, 25);
}

// A phone of 19.5:9 with a notch on the left and a bar along the bottom: the canvas is the
// reference scaled evenly (1.5 pixels a unit, 1560 x 720 units), anchors hold on to the safe
// area, stretched pages and layers over the screen cover the whole canvas.
TEST(UiSystem, CanvasOfAnotherShapeAnchorsToTheSafeArea) {
  TestRuntimeOptions options;
  options.screen_width = 2340;
  options.screen_height = 1080;
  options.safe_area = {132, 0, 0, 63};
  BareTestRuntime rt(options);
  const UiSystem& ui = rt->ui();
  EXPECT_FLOAT_EQ(ui.canvas_scale(), 1.5f);
  expect_rect(ui.canvas_rect(), {0, 0, 1560, 720}, "canvas");
  expect_rect(ui.safe_rect(), {88, 42, 1472, 678}, "safe area");
  EXPECT_EQ(ui.to_canvas({300, 150}), (Vec2{200, 100}));
  const ScreenPoint back = ui.canvas_to_pixels(Vec2{200, 100});
  EXPECT_FLOAT_EQ(back.x, 300);
  EXPECT_FLOAT_EQ(back.y, 150);
  // Scripts' reference space is stretched over the whole screen.
  EXPECT_EQ(ui.to_reference({1170, 540}), (Vec2{640, 360}));

  auto c = create_object("c");
  c->add_component<Canvas>();
  auto place = [](const Ref<SceneObject>& parent, const std::string& name, Vec2 anchor, Vec2 at, Vec2 size) {
    auto object = create_object(name, parent);
    auto layout = object->add_component<RectTransform>();
    layout->anchor = anchor;
    layout->size = size;
    object->transform.local_position = {at.x, at.y, 0};
    return layout;
  };
  expect_rect(place(c, "corner", {0, 0}, {60, 60}, {100, 100})->screen_rect(), {98, 52, 100, 100}, "bottom-left");
  expect_rect(place(c, "top right", {1, 1}, {-60, -60}, {100, 100})->screen_rect(), {1450, 610, 100, 100}, "top-right");
  expect_rect(place(c, "middle", {0.5f, 0.5f}, {0, 0}, {100, 100})->screen_rect(), {774, 331, 100, 100}, "centred");
  // A stretched page covers the canvas; its children anchor to the safe area still.
  auto page = place(c, "page", {0.5f, 0.5f}, {0, 0}, {1, 1});
  page->stretch = true;
  expect_rect(page->screen_rect(), {0, 0, 1560, 720}, "page");
  expect_rect(place(page->object().ref(), "on page", {0, 0}, {60, 60}, {100, 100})->screen_rect(), {98, 52, 100, 100},
              "on the page");
  // A layer over the screen inside a small dialog does the same, whatever the dialog.
  auto dialog = place(c, "dialog", {1, 0.5f}, {-400, 0}, {400, 300});
  auto layer = place(dialog->object().ref(), "layer", {0.5f, 0.5f}, {0, 0}, {1, 1});
  layer->over_screen = true;
  expect_rect(layer->screen_rect(), {0, 0, 1560, 720}, "layer");
  expect_rect(place(layer->object().ref(), "on layer", {0, 0}, {60, 60}, {100, 100})->screen_rect(), {98, 52, 100, 100},
              "on the layer");
  expect_rect(place(dialog->object().ref(), "in dialog", {0, 0}, {60, 60}, {100, 100})->screen_rect(),
              {970, 241, 100, 100}, "in the dialog");

  // Insets that leave nothing are cut down to leave a pixel.
  UiSystem narrow(400, 400, SafeArea{300, 0, 300, 500});
  EXPECT_EQ(narrow.safe_area().left + narrow.safe_area().right, 399);
  EXPECT_EQ(narrow.safe_area().bottom, 399);
  EXPECT_EQ(narrow.safe_area().top, 0);
}

// Draws an immediate-mode button and label every frame and remembers what the button said.
class GuiProbe : public Component {
 public:
  // One entry for each on_gui call, so the index matches the frame as long as there is one call
  // per step.
  std::vector<bool> answers;

 protected:
  void on_gui() override {
    // Immediate-mode rectangles count y from the top of the screen, while taps count it from the
    // bottom. The calls are recorded in this order.
    gui_label({10, 10, 200, 30}, "Score 3");
    answers.push_back(gui_button({10, 50, 100, 40}, "Skip"));
  }
};

TEST_F(UiTest, GuiButtonIsTrueInTheFrameATapLandsInItAndTheDrawingIsRecorded) {
  auto probe = create_object("gui")->add_component<GuiProbe>();
  rt.step();
  // The button spans 50..90 pixels from the top: 630..670 from the bottom.
  tap(50, 720 - 70);
  rt.step();
  tap(50, 720 - 20);  // on the label, not the button
  rt.step();
  // No tap, a tap on the button, a tap on the label: the answer is true for one frame only and
  // does not linger.
  EXPECT_EQ(probe->answers, (std::vector<bool>{false, true, false}));
  const auto& drawn = rt->ui().gui_drawn();
  ASSERT_EQ(drawn.size(), 2u);  // the last frame's only
  EXPECT_EQ(drawn[0].kind, GuiRecord::Kind::Label);
  EXPECT_EQ(drawn[0].text, "Score 3");
  EXPECT_EQ(drawn[1].kind, GuiRecord::Kind::Button);
  EXPECT_EQ(drawn[1].text, "Skip");
  EXPECT_EQ(screen_width(), 1280);
  EXPECT_EQ(screen_height(), 720);
}

TEST_F(UiTest, ListingShowsLiveWidgetsInDrawingOrderAndTapByNameReachesTheButton) {
  auto top = canvas("Overlay", 1);
  auto menu = canvas("Menu");
  auto page = widget("Page", menu, {640, 360}, {1280, 720});
  page->add_component<Panel>();
  auto title = widget("Title", page, {640, 600}, {400, 80})->add_component<Text>();
  title->text = "Say \"go\"";
  auto play = button("Play", page, {640, 300});
  play->object().add_component<Image>();
  auto shop = button("Shop", page, {640, 150});
  shop->interactable = false;
  auto hidden = button("Hidden", page, {100, 100});
  hidden->object().set_active(false);
  widget("Logo", top, {50, 50}, {20, 20})->add_component<RawImage>();
  // Images drawn in part list their fill, two decimals at most.
  for (auto [name, fill] : {std::pair{"Gauge", 0.5612f}, {"Full", 1.0f}, {"Empty", 0.0f}}) {
    auto gauge = widget(name, top, {50, 100}, {20, 20})->add_component<Image>();
    gauge->fill_method = Image::FillMethod::Horizontal;
    gauge->set_fill_amount(fill);
  }
  create_object("Loose")->add_component<Text>()->text = "under no canvas";

  std::vector<std::string> lines;
  for (const auto& element : ui_elements(rt->world())) lines.push_back(describe_ui_element(element));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "ui: canvas Menu",
                       "ui: panel Page",
                       "ui: text Title \"Say \\\"go\\\"\"",
                       "ui: button Play interactable",
                       "ui: image Play",
                       "ui: button Shop blocked",
                       "ui: canvas Overlay",
                       "ui: rawimage Logo",
                       "ui: image Gauge fill 0.56",
                       "ui: image Full fill 1",
                       "ui: image Empty fill 0",
                   }));

  auto centre = button_centre(rt->world(), rt->ui(), "Play");
  ASSERT_TRUE(centre);
  EXPECT_FLOAT_EQ(centre->x, 640);
  EXPECT_FLOAT_EQ(centre->y, 300);
  EXPECT_FALSE(button_centre(rt->world(), rt->ui(), "Hidden"));
  EXPECT_FALSE(button_centre(rt->world(), rt->ui(), "Nobody"));
  rt->input().tap(*centre);
  rt.step();
  EXPECT_EQ(pressed, std::vector<std::string>{"Play"});
}

}  // namespace
}  // namespace fps
