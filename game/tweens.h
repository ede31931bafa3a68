#pragma once
// Entry motion of a UI panel or button: every time the object is shown it jumps to a start
// offset and slides back to its resting place on real time (so it also moves while the game
// is frozen), then may reveal child objects or hide itself.

#include <vector>

#include "platform/engine.h"
#include "platform/math.h"
#include "platform/tween.h"

namespace fps {

// Where the motion starts, relative to the resting place. Scenes may hold any int here;
// a value outside these five ends the entry without motion.
enum class Tweenbuttons : int {
  inGameEndScroller = 0,  // no offset: the tween runs from where the object is
  slideToLeftSide = 1,    // -startpos_anim along its own x axis
  slideToRightSide = 2,   // +startpos_anim along its own x axis
  bringToTop = 3,         // +startpos_anim along its own y axis
  bringToDown = 4,        // -startpos_anim along its own y axis
};

class tweens : public Component {
 public:
  Tweenbuttons buttonTween = Tweenbuttons::inGameEndScroller;  // entry motion
  float startpos_anim = 1000;                                  // start offset, in the object's own units
  Ease easetype = Ease::InOutBack;                             // overshoots, then settles
  float delaytime = 0;                                         // real seconds before the motion starts
  float complete_animtime = 1;                                 // real seconds of motion
  bool canDisableOnComplete = false;                           // hide the object when the motion ends
  bool onchild_obj = false;  // show ChildObjs after the motion, hide them with the object
  std::vector<Ref<SceneObject>> ChildObjs;
  Vec3 startPos;  // local position when last shown: the resting place

  // Called by the tween library when the motion ends.
  void tweenComplete();
  // Puts the object back at its resting place and hides it (button or animation target).
  void lateDisable();

 protected:
  void on_enabled() override;   // each show: offset, then the move back to startPos
  void on_disabled() override;  // each hide: back to startPos, children hidden
};

}  // namespace fps
