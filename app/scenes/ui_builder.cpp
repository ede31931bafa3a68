#include "app/scenes/ui_builder.h"

namespace fps::app {
namespace {

Ref<SceneObject> make_rect_object(const Ref<SceneObject>& parent, const std::string& name, Vec2 position,
                                  Vec2 size) {
  auto object = create_object(name, parent);
  object->transform.local_position = Vec3{position.x, position.y, 0};
  auto rect = object->add_component<RectTransform>();
  rect->size = size;
  return object;
}

}  // namespace

Ref<SceneObject> make_canvas(const std::string& name, int sort_order) {
  auto object = create_object(name);
  object->add_component<Canvas>()->sort_order = sort_order;
  object->add_component<RectTransform>()->size = Vec2{kReferenceWidth, kReferenceHeight};
  return object;
}

Ref<SceneObject> make_panel(const Ref<SceneObject>& parent, const std::string& name, Vec2 position, Vec2 size,
                            Color color, bool active) {
  auto object = make_rect_object(parent, name, position, size);
  object->add_component<Panel>()->color = color;
  if (!active) object->set_active(false);
  return object;
}

Ref<Text> make_text(const Ref<SceneObject>& parent, const std::string& name, Vec2 position, Vec2 size,
                    const std::string& text, int font_size) {
  auto object = make_rect_object(parent, name, position, size);
  auto widget = object->add_component<Text>();
  widget->text = text;
  widget->font_size = font_size;
  return widget;
}

Ref<Button> make_button(const Ref<SceneObject>& parent, const std::string& name, Vec2 position, Vec2 size,
                        const std::string& label, std::function<void()> on_click) {
  auto object = make_rect_object(parent, name, position, size);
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
