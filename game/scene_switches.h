#pragma once
// Showing and hiding the scene objects a component was given. A field the scene left unset
// (or whose object is gone) is skipped: menus and managers keep working with a partial scene.

#include <vector>

#include "platform/engine.h"

namespace fps {

// Shows or hides `object` when it is set; does nothing otherwise.
inline void set_shown(const Ref<SceneObject>& object, bool shown) {
  if (object) object->set_active(shown);
}

// Shows or hides every set object of `objects`.
inline void set_all_shown(const std::vector<Ref<SceneObject>>& objects, bool shown) {
  for (const auto& object : objects) set_shown(object, shown);
}

}  // namespace fps
