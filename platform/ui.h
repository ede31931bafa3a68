#pragma once
// UI widgets: retained components on scene objects under a canvas, and the immediate-mode
// buttons and labels of on_gui.
//
// Layout. A canvas covers the whole screen in canvas units: the reference 1280 x 720 (origin
// at the bottom left) scaled evenly to the real screen, so a screen of another shape has more
// units across or up (see runtime/ui_system.h). Every widget object carries a RectTransform:
// its rectangle is `size` (times the object's local scale x/y) centred on a point that is the
// `anchor` point of the parent's content plus the object's local position x/y. So a tween
// that moves the object's local position moves the widget. A canvas's content is the
// screen's safe area (inside a notch's inset); a stretched widget fills its parent's
// rectangle and passes the parent's content on to its children; a widget over the screen
// covers the canvas and its content is the safe area, whatever its parent (both moved by
// its local position); any other widget's content is its own rectangle.
//
// Taps. A tap presses the topmost button under it: canvases by sort order, then later objects
// of a canvas (depth first) above earlier ones. Only live widgets count (object active in the
// hierarchy, component enabled), and no button marked for destruction: a tap goes past it.
// An interactable button runs its click handlers in the physics step of the frame the tap
// arrives in and logs "ui: pressed <name>"; a blocked (non-interactable) button takes the
// tap and does nothing. A tap that lands on no button goes on to the colliders of the scene.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/math.h"

namespace fps {

inline constexpr float kReferenceWidth = 1280;
inline constexpr float kReferenceHeight = 720;

struct Color {
  float r = 1;
  float g = 1;
  float b = 1;
  float a = 1;
  friend bool operator==(Color, Color) = default;
};

// A rectangle in reference units: the bottom-left corner and the size.
struct UiRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  bool contains(Vec2 point) const {
    return point.x >= x && point.x <= x + width && point.y >= y && point.y <= y + height;
  }
};

// The root of a UI tree; its rectangle is the whole screen.
class Canvas : public Component {
 public:
  int sort_order = 0;  // higher canvases are drawn, and take taps, above lower ones
};

// Where a widget sits inside its parent's rectangle (see the layout rules above).
class RectTransform : public Component {
 public:
  Vec2 anchor{0.5f, 0.5f};  // 0,0 the parent's bottom-left corner, 1,1 its top-right one
  Vec2 size{100, 40};       // canvas units, before the object's local scale
  bool stretch = false;     // fills the parent's rectangle (a page's backdrop); size ignored
  // Covers the whole screen whatever its parent, its children anchored to the safe area:
  // widgets laid out on the screen that show and hide with a dialog. Size ignored.
  bool over_screen = false;

  // The rectangle on screen, in canvas units, through the parents' rectangles.
  UiRect screen_rect() const;
  // The same, given the parent's rectangle and content (for a walk down the tree, which
  // knows them).
  UiRect rect_in(const UiRect& parent, const UiRect& parent_content) const;
};

// Something drawn: panels, images, texts.
class Graphic : public Component {
 public:
  Color color;
};

// A plain coloured rectangle (a page or a dialog's background).
class Panel : public Graphic {};

// A sprite-like picture with a fill: the loading indicators draw only a fraction of it.
class Image : public Graphic {
 public:
  enum class FillMethod { None, Horizontal, Vertical, Radial90, Radial180, Radial360 };
  FillMethod fill_method = FillMethod::None;
  std::string sprite;  // name of the picture; drawing is the window backend's

  // 0..1; values outside are clamped when set.
  float fill_amount() const { return fill_amount_; }
  void set_fill_amount(float fill);

 private:
  float fill_amount_ = 1;
};

// A decoded texture shown as it is (the promotion pictures).
class RawImage : public Graphic {
 public:
  std::shared_ptr<const Texture> texture;
};

class Text : public Graphic {
 public:
  enum class Align { Left, Center, Right };
  std::string text;
  int font_size = 24;  // reference units
  Align align = Align::Center;
};

class Button : public Component {
 public:
  bool interactable = true;
  Ref<Text> label;  // the text shown on the button, if any

  // Handlers run in the order they were added.
  void add_listener(std::function<void()> handler);
  void remove_all_listeners();
  // Presses the button as a tap would: logs "ui: pressed <name>" and runs the handlers,
  // but only while it is interactable, live and not marked for destruction. Returns
  // whether it ran them.
  bool press();

 private:
  std::vector<std::function<void()>> handlers_;
};

// Immediate-mode UI, for on_gui. Rectangles are in screen pixels from the top-left corner,
// as immediate-mode GUIs measure them; screen_width() and screen_height() give the screen.
// A button returns true in the frame a tap lands inside it.
bool gui_button(UiRect pixels_from_top_left, const std::string& label);
void gui_label(UiRect pixels_from_top_left, const std::string& text);

// The screen in pixels (1280 x 720 headless unless the run names another size).
int screen_width();
int screen_height();
// The screen's safe area (inside a notch's inset) in pixels from the top-left corner, as
// immediate-mode rectangles are measured: the whole screen when there is no inset.
UiRect screen_safe_rect();
// A screen point (pixels from the bottom left) in the canvas units widget rectangles use.
Vec2 screen_to_canvas(ScreenPoint pixels);

}  // namespace fps
