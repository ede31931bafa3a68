#pragma once
// An enemy's health: every hit of the player's weapon takes 10; at 0 or less the kill is
// counted with the level manager, the dead body shows where the enemy stood and the enemy
// goes. Put it on the object carrying the collider tagged "Enemy1".

#include "platform/animation.h"
#include "platform/engine.h"

namespace fps {

class EnemyHealth : public Component {
 public:
  int Health = 40;               // remaining health
  Template deadEnemty;           // the dead body to leave behind
  Ref<SceneObject> deadEnemty1;  // this enemy's dead body, made hidden when started
  Ref<Animator> anim;            // fetched from its own object (else its children) when started

  static constexpr int kDamagePerHit = 10;

  // One hit of the player's weapon. Hits after the killing one (in the frame the enemy
  // is destroyed) change nothing: an enemy is counted once.
  void DecreaseHealth();
  bool killed() const { return killed_; }

 protected:
  void on_started() override;
  void on_frame() override;

 private:
  bool killed_ = false;
};

}  // namespace fps
