#pragma once
// Where the enemies' components find their animator: on their own object, else on a child
// (the character model under the enemy's root).

#include "platform/animation.h"
#include "platform/engine.h"

namespace fps {

// The animator on `object`, else the first one among its descendants; `fallback` (what the
// scene set) when there is none.
inline Ref<Animator> find_animator(const SceneObject& object, const Ref<Animator>& fallback = {}) {
  if (Ref<Animator> found = object.get_component_in_children<Animator>()) return found;
  return fallback;
}

}  // namespace fps
