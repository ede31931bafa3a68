#include "app/scenes/ui_builder.h"

namespace fps::app {
namespace {

const Vec2 kReference{kReferenceWidth, kReferenceHeight};

// Whether the object's rectangle is the screen's (a canvas, or a widget stretched over it).
bool fills_screen(const Ref<SceneObject>& object) {
  if (!object) return true;
  if (object->get_component<Canvas>()) return true;
  Ref<RectTransform> layout = object->get_component<RectTransform>();
  return !layout || layout->stretch || layout->over_screen;
}

// Where a widget holds on to a screen of another shape along one axis: a widget whose
// rectangle comes within a sixth of the reference length of an edge keeps its distance from
// that edge (a corner button stays in its corner, clear of a notch); any other keeps its
// distance from the centre, so the rows and columns of the middle move together.
float anchor_of(float offset_from_centre, float size, float reference_length) {
  const float near = reference_length / 6;
  const float low = reference_length / 2 + offset_from_centre - size / 2;
  const float high = reference_length / 2 - offset_from_centre - size / 2;
  if (low < near && low <= high) return 0;
  if (high < near) return 1;
  return 0.5f;
}

}  // namespace

// Builders give positions from the centre of a 1280 x 720 parent; a widget placed straight on
// the screen is anchored as above, with the same place on the reference screen, and one the
// size of the screen stretches over it.
Ref<SceneObject> make_widget(const Ref<SceneObject>& parent, const std::string& name, Vec2 position, Vec2 size) {
  auto object = create_object(name, parent);
  auto rect = object->add_component<RectTransform>();
  rect->size = size;
  if (fills_screen(parent)) {
    if (size.x >= kReference.x && size.y >= kReference.y) {
      rect->stretch = true;
    } else {
      rect->anchor = {anchor_of(position.x, size.x, kReference.x), anchor_of(position.y, size.y, kReference.y)};
      position.x -= (rect->anchor.x - 0.5f) * kReference.x;
      position.y -= (rect->anchor.y - 0.5f) * kReference.y;
    }
  }
  object->transform.local_position = Vec3{position.x, position.y, 0};
  return object;
}

Ref<SceneObject> make_screen_layer(const Ref<SceneObject>& parent, const std::string& name) {
  auto object = create_object(name, parent);
  object->add_component<RectTransform>()->over_screen = true;
  return object;
}

Ref<SceneObject> make_canvas(const std::string& name, int sort_order) {
  auto object = create_object(name);
  object->add_component<Canvas>()->sort_order = sort_order;
  object->add_component<RectTransform>()->stretch = true;
  return object;
}

Ref<SceneObject> make_panel(const Ref<SceneObject>& parent, const std::string& name, Vec2 position, Vec2 size,
                            Color color, bool active) {
  auto object = make_widget(parent, name, position, size);
  object->add_component<Panel>()->color = color;
  if (!active) object->set_active(false);
  return object;
}

Ref<Text> make_text(const Ref<SceneObject>& parent, const std::string& name, Vec2 position, Vec2 size,
                    const std::string& text, int font_size) {
  auto object = make_widget(parent, name, position, size);
  auto widget = object->add_component<Text>();
  widget->text = text;
  widget->font_size = font_size;
  return widget;
}

Ref<Button> make_button(const Ref<SceneObject>& parent, const std::string& name, Vec2 position, Vec2 size,
                        const std::string& label, std::function<void()> on_click) {
  auto object = make_widget(parent, name, position, size);
  object->add_component<Image>()->color = Color{0.85f, 0.55f, 0.1f, 1};
  auto button = object->add_component<Button>();
  button->label = make_text(object, name + " label", Vec2{0, 0}, size, label, 26);
  if (on_click) button->add_listener(std::move(on_click));
  return button;
}

void hide(const Ref<SceneObject>& object) {
  if (object) object->set_active(false);
}

}  // namespace fps::app
