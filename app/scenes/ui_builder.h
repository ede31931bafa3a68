#pragma once
// Helpers of the scene builders for UI objects. Positions are offsets of the object's centre
// from the centre of its parent's rectangle, in reference units (1280 x 720, y up).

#include <functional>
#include <string>

#include "platform/engine.h"
#include "platform/math.h"
#include "platform/ui.h"

namespace fps::app {

// An object with a RectTransform of `size` at `position` (from the centre of a 1280 x 720
// parent) inside `parent`. Placed straight on the screen (a canvas, a stretched page or a
// layer over the screen) it holds, along each axis, on to the edge of the safe area it comes
// within a sixth of the reference length of, else to the centre, so it keeps its place on a
// screen of another shape; one the size of the reference screen stretches over the screen.
Ref<SceneObject> make_widget(const Ref<SceneObject>& parent, const std::string& name, Vec2 position, Vec2 size);

// A see-through object over the whole screen inside `parent` (a dialog): what is built on it
// is laid out on the screen, as on a page, and shows and hides with the parent.
Ref<SceneObject> make_screen_layer(const Ref<SceneObject>& parent, const std::string& name);

// A full-screen canvas root.
Ref<SceneObject> make_canvas(const std::string& name, int sort_order = 0);

// A page or dialog: a coloured rectangle of `size` at `position` inside `parent`.
Ref<SceneObject> make_panel(const Ref<SceneObject>& parent, const std::string& name, Vec2 position, Vec2 size,
                            Color color = {0.1f, 0.1f, 0.15f, 0.9f}, bool active = true);

// A text element.
Ref<Text> make_text(const Ref<SceneObject>& parent, const std::string& name, Vec2 position, Vec2 size,
                    const std::string& text, int font_size = 28);

// A button named `name` (what it sends), showing `label`, running `on_click` when pressed.
Ref<Button> make_button(const Ref<SceneObject>& parent, const std::string& name, Vec2 position, Vec2 size,
                        const std::string& label, std::function<void()> on_click);

// Hides an object built active (pages that start hidden are built live, then hidden, so
// their components are created with the scene).
void hide(const Ref<SceneObject>& object);

}  // namespace fps::app
