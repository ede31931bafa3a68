#pragma once
// The live UI as tools see it: every widget under a live canvas in drawing order, the
// topmost button under a point, and where a named button sits on screen.
//
// Drawing order: canvases by sort order (equal orders in the order the scenes hold them),
// and inside a canvas its objects depth first, a parent before its children, the
// components of an object in their order. Later elements are drawn, and take taps, above
// earlier ones. A canvas inside another canvas is drawn as part of the outer one.

#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace fps {

class UiSystem;
class World;

enum class UiKind { Canvas, Panel, Image, RawImage, Text, Button };
// "canvas", "panel", "image", "rawimage", "text", "button".
const char* ui_kind_name(UiKind kind);

struct UiElement {
  UiKind kind = UiKind::Panel;
  Ref<Component> component;
  std::string name;           // the object's name
  bool interactable = false;  // buttons
  std::string text;           // texts
  UiRect rect;                // on screen, in canvas units
  std::optional<float> fill;  // images with a fill method: how much of them is drawn
};

// The rectangle an object's widgets fill, in canvas units: a canvas fills the screen, an
// object with a RectTransform sits where its layout puts it, and any other object fills its
// parent's rectangle (the screen for a root).
UiRect ui_rect_of(const SceneObject& object);
// What the object's children anchor to (platform/ui.h): the safe area for a canvas or a
// widget over the screen, the parent's content for a stretched widget or an object without
// a layout, else its rectangle.
UiRect ui_content_rect_of(const SceneObject& object);

// Every live widget under a live canvas, bottom first.
std::vector<UiElement> ui_elements(const World& world);
// One line for a listing: `ui: <kind> <name>`, then ` interactable` or ` blocked` for a
// button, the text in double quotes for a text (quotes, backslashes and line breaks in
// it escaped, so an element stays on one line), and ` fill F` (two decimals at most, "0.56")
// for an image drawn only in part (a fill method other than none).
std::string describe_ui_element(const UiElement& element);

// The topmost live button whose rectangle holds `reference_point`, or an empty Ref.
Ref<Button> button_at(const World& world, Vec2 reference_point);
// The centre, in screen pixels from the bottom left, of the topmost live button with this
// object name (a tap there reaches it unless another button lies above it); nullopt when
// there is none.
std::optional<ScreenPoint> button_centre(const World& world, const UiSystem& ui, const std::string& name);

}  // namespace fps
