// The move-to tween of platform/tween.h.

#include "platform/tween.h"

namespace fps {

float ease(Ease, float t) { return t < 0 ? 0 : (t > 1 ? 1 : t); }

void move_to(const Ref<SceneObject>& object, MoveTo move) {
  if (SceneObject* o = object.get()) {
    o->transform.local_position = move.position;
    if (move.on_complete) move.on_complete();
  }
}
void stop_tweens(const Ref<SceneObject>&) {}
bool is_tweening(const Ref<SceneObject>&) { return false; }

}  // namespace fps
