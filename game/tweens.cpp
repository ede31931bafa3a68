#include "game/tweens.h"

#include "game/scene_switches.h"

namespace fps {

void tweens::on_enabled() {
  startPos = transform().local_position;
  Vec3 offset;
  switch (buttonTween) {
    case Tweenbuttons::inGameEndScroller: break;
    case Tweenbuttons::slideToLeftSide: offset = {-startpos_anim, 0, 0}; break;
    case Tweenbuttons::slideToRightSide: offset = {startpos_anim, 0, 0}; break;
    case Tweenbuttons::bringToTop: offset = {0, startpos_anim, 0}; break;
    case Tweenbuttons::bringToDown: offset = {0, -startpos_anim, 0}; break;
    default: return;  // not one of the five motions: the object just stays where it is
  }
  transform().translate(offset, Transform::Space::Self);
  MoveTo move;
  move.position = startPos;
  move.duration = complete_animtime;
  move.delay = delaytime;
  move.local = true;
  move.ignore_time_scale = true;  // panels shown while the game is frozen still arrive
  move.ease = easetype;
  move.on_complete = [this] { tweenComplete(); };
  move_to(object().ref(), std::move(move));
}

void tweens::on_disabled() {
  // A motion cut short by hiding leaves the object at rest, ready to run again when shown.
  transform().local_position = startPos;
  if (onchild_obj) set_all_shown(ChildObjs, false);
}

void tweens::tweenComplete() {
  if (onchild_obj) set_all_shown(ChildObjs, true);
  if (canDisableOnComplete) {
    transform().local_position = startPos;
    object().set_active(false);
  }
}

void tweens::lateDisable() {
  transform().local_position = startPos;
  object().set_active(false);
}

}  // namespace fps
