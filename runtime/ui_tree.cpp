/*
 * Builds a flat list of the live widgets in drawing order and answers questions from it.
 * ui_elements() collects the outermost live canvases, sorts them and walks each one downwards,
 * handing every child the rectangles its parent was given. button_at() and button_centre() build a
 * fresh list per call and read it from the back, since the last element lies on top. ui_rect_of()
 * and ui_content_rect_of() give the same rectangles for a single object by climbing its parents,
 * so a layout rule changed there must change in place_within() too.
 */
#include "runtime/ui_tree.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "runtime/ui_system.h"
#include "runtime/world.h"

namespace fps {
namespace {

// The kind a component is listed as; false for components that draw nothing.
bool kind_of(const Component& component, UiKind& kind) {
  // Most derived first: a Button or a Text is never mistaken for something plainer.
  if (dynamic_cast<const Canvas*>(&component)) {
    kind = UiKind::Canvas;
  } else if (dynamic_cast<const Button*>(&component)) {
    kind = UiKind::Button;
  } else if (dynamic_cast<const Text*>(&component)) {
    kind = UiKind::Text;
  } else if (dynamic_cast<const RawImage*>(&component)) {
    kind = UiKind::RawImage;
  } else if (dynamic_cast<const Image*>(&component)) {
    kind = UiKind::Image;
  } else if (dynamic_cast<const Panel*>(&component)) {
    kind = UiKind::Panel;
  } else {
    return false;
  }
  return true;
}

// An object's rectangle and what its children anchor to (ui_rect_of, ui_content_rect_of).
struct Placed {
  UiRect rect;
  UiRect content;
};

// The place of `object` from its parent's, as ui_rect_of() and ui_content_rect_of() find it
// by walking up.
Placed place_within(const SceneObject& object, const Placed& parent) {
  // A canvas ignores its parent's place, so one nested in a moved widget still starts from the
  // whole screen.
  if (object.get_component<Canvas>()) return {current_canvas_rect(), current_safe_rect()};
  auto layout = object.get_component<RectTransform>();
  if (!layout) return parent;
  const UiRect rect = layout->rect_in(parent.rect, parent.content);
  // over_screen is tested before stretch and wins when both are set. rect_in() has already moved
  // the rectangle by the local position; the safe area gets the same shift so that children travel
  // with the page: a safe x of 20 and a local x of 300 give 320.
  if (layout->over_screen) {
    UiRect safe = current_safe_rect();
    safe.x += object.transform.local_position.x;
    safe.y += object.transform.local_position.y;
    return {rect, safe};
  }
  // A stretched widget directly under a canvas fills the whole canvas, yet its children still
  // anchor inside the safe area.
  return {rect, layout->stretch ? parent.content : rect};
}

// Each object's place comes from its parent's on the way down, so a deep tree costs one
// layout per object, not one walk up to its canvas for each.
void add_elements_of(const SceneObject& object, const Placed& parent, std::vector<UiElement>& out) {
  if (!object.active_in_hierarchy()) return;
  const Placed placed = place_within(object, parent);
  const UiRect& rect = placed.rect;
  for (const auto& ref : object.components()) {
    Component* component = ref.get();
    UiKind kind{};
    // A disabled component leaves out only itself: the object's other components and its children
    // are still listed.
    if (component == nullptr || !component->is_active_and_enabled() || !kind_of(*component, kind)) continue;
    UiElement element{kind, ref, object.name, false, {}, rect, std::nullopt};
    if (const auto* button = dynamic_cast<const Button*>(component)) element.interactable = button->interactable;
    if (const auto* text = dynamic_cast<const Text*>(component)) element.text = text->text;
    // The kind test keeps out an Image subclass listed under another kind. An empty fill means the
    // image has no fill method, which differs from a fill of 0.
    if (const auto* image = dynamic_cast<const Image*>(component);
        image != nullptr && kind == UiKind::Image && image->fill_method != Image::FillMethod::None) {
      element.fill = image->fill_amount();
    }
    out.push_back(std::move(element));
  }
  for (int i = 0; i < object.child_count(); ++i) {
    if (SceneObject* child = object.child(i).get()) add_elements_of(*child, placed, out);
  }
}

struct CanvasRoot {
  const SceneObject* object;
  int sort_order;
};

// The outermost live canvases below `object`, in depth-first order.
void find_canvases(const SceneObject& object, std::vector<CanvasRoot>& out) {
  if (!object.active_in_hierarchy()) return;
  if (auto canvas = object.get_component<Canvas>(); canvas && canvas->is_active_and_enabled()) {
    out.push_back({&object, canvas->sort_order});
    // Stopping here keeps a nested canvas from being listed twice, as add_elements_of() reaches it
    // from this one. Below a disabled canvas the search goes on, so a live canvas inside it
    // becomes a root itself.
    return;
  }
  for (int i = 0; i < object.child_count(); ++i) {
    if (SceneObject* child = object.child(i).get()) find_canvases(*child, out);
  }
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

// A fill to two decimals, without trailing zeros: "0.56", "1", "0".
std::string fill_text(float fill) {
  char text[16];
  // "%.2f" puts a point in the text, so the trimming of zeros stops there at the latest: 0.5 goes
  // "0.50", "0.5"; 1 goes "1.00", "1.", "1"; and 0.004 rounds to "0.00" and ends as "0".
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(fill));
  std::string out = text;
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  return out;
}

// The topmost live button under the point, by the list of elements. A button marked for
// destruction takes no more taps: they go to what lies below, as past a hidden one.
const UiElement* topmost_button(const std::vector<UiElement>& elements, Vec2 point) {
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
    // Only buttons stop the search, so an image or text drawn above a button does not shield it.
    if (it->kind != UiKind::Button || !it->rect.contains(point)) continue;
    const Component* button = it->component.get();
    // destroy_pending() looks at the ancestors too, so a button under a marked parent is passed
    // over. A button that is not interactable is still returned: it takes the tap, and press()
    // then refuses it.
    if (button != nullptr && !button->object().destroy_pending()) return &*it;
  }
  return nullptr;
}

}  // namespace

const char* ui_kind_name(UiKind kind) {
  switch (kind) {
    case UiKind::Canvas: return "canvas";
    case UiKind::Panel: return "panel";
    case UiKind::Image: return "image";
    case UiKind::RawImage: return "rawimage";
    case UiKind::Text: return "text";
    case UiKind::Button: return "button";
  }
  return "widget";
}

UiRect ui_rect_of(const SceneObject& object) {
  if (object.get_component<Canvas>()) return current_canvas_rect();
  // screen_rect() calls back into this function and ui_content_rect_of() for the parent, so the
  // climb runs through both files.
  if (auto layout = object.get_component<RectTransform>()) return layout->screen_rect();
  if (SceneObject* parent = object.parent().get()) return ui_rect_of(*parent);
  return current_canvas_rect();
}

UiRect ui_content_rect_of(const SceneObject& object) {
  if (object.get_component<Canvas>()) return current_safe_rect();
  auto layout = object.get_component<RectTransform>();
  if (layout && layout->over_screen) {
    UiRect safe = current_safe_rect();
    safe.x += object.transform.local_position.x;
    safe.y += object.transform.local_position.y;
    return safe;
  }
  if (layout && !layout->stretch) return layout->screen_rect();
  if (SceneObject* parent = object.parent().get()) return ui_content_rect_of(*parent);
  return current_safe_rect();
}

std::vector<UiElement> ui_elements(const World& world) {
  std::vector<CanvasRoot> canvases;
  for (const auto& root : world.roots()) {
    if (SceneObject* object = root.get()) find_canvases(*object, canvases);
  }
  // The sort must be stable: canvases found with orders 5, 0, 5 come out as the 0, then the two 5s
  // as they were found.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const CanvasRoot& a, const CanvasRoot& b) { return a.sort_order < b.sort_order; });
  std::vector<UiElement> elements;
  // Only a formal starting place: each root in the list holds a Canvas, for which place_within()
  // does not read the parent.
  const Placed screen{current_canvas_rect(), current_safe_rect()};
  for (const auto& canvas : canvases) add_elements_of(*canvas.object, screen, elements);
  return elements;
}

std::string describe_ui_element(const UiElement& element) {
  std::string line = std::string("ui: ") + ui_kind_name(element.kind) + " " + element.name;
  if (element.kind == UiKind::Button) line += element.interactable ? " interactable" : " blocked";
  if (element.kind == UiKind::Text) line += " " + quoted(element.text);
  // This tests whether a fill is present, not its value, so an empty bar is still listed with
  // "fill 0".
  if (element.kind == UiKind::Image && element.fill) line += " fill " + fill_text(*element.fill);
  return line;
}

Ref<Button> button_at(const World& world, Vec2 reference_point) {
  // The hit points into this vector, so the list has to stay alive until the Ref is made from it.
  auto elements = ui_elements(world);
  const UiElement* hit = topmost_button(elements, reference_point);
  return hit != nullptr ? ref_cast<Button>(hit->component) : Ref<Button>();
}

std::optional<ScreenPoint> button_centre(const World& world, const UiSystem& ui, const std::string& name) {
  auto elements = ui_elements(world);
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
    if (it->kind != UiKind::Button || it->name != name) continue;
    return ui.canvas_to_pixels(Vec2{it->rect.x + it->rect.width / 2, it->rect.y + it->rect.height / 2});
  }
  return std::nullopt;
}

}  // namespace fps
