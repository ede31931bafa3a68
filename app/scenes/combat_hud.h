#pragma once
// The player's HUD during a level, made of UI widgets that scripts read like any other:
//   "HealthBar"      image, horizontal fill = health / 100
//   "KillCount"      text "k / n": kills so far against the kills that win (kill-count
//                    levels) or the level's enemies (menu levels), beside the label "kills"
//   "HitMarker"      image, shown for kHitMarkerSeconds after a shot of the player hits an enemy
//   "DamageArrow"    image at the screen's centre, turned and moved towards the last shooter,
//                    shown for kDamageArrowSeconds after a hit on the player
//   "LowHealthTint"  full-screen image (the window draws it as red edges) while health is
//                    below kLowHealth
// Timers run on the real clock: a marker shown as the level ends still goes out.
// build_combat_hud makes the widgets under a parent; CombatHud keeps them up to date.

#include "game/my_game_manager.h"
#include "platform/engine.h"
#include "platform/fpskit.h"
#include "platform/ui.h"

namespace fps::app {

class LevelGoals;

class CombatHud : public Component {
 public:
  Ref<FpsPlayer> player;
  Ref<FpsWeapon> weapon;
  Ref<MyGameManager> kills;  // counts the kills in both modes
  Ref<LevelGoals> goals;     // the playing level (its enemy count)
  bool kill_count_mode = false;

  Ref<Image> health_bar;
  Ref<Text> kill_count;
  Ref<SceneObject> hit_marker;
  Ref<SceneObject> damage_arrow;
  Ref<SceneObject> low_health_tint;

  static constexpr float kMaxHealth = 100;
  static constexpr float kLowHealth = 25;
  static constexpr double kHitMarkerSeconds = 0.2;
  static constexpr double kDamageArrowSeconds = 0.5;
  static constexpr float kArrowRadius = 130;  // reference units from the screen's centre

 protected:
  void on_frame() override;

 private:
  void update_arrow(double now);
  int hits_seen_ = 0;
  int hits_taken_seen_ = 0;
  double marker_until_ = -1;
  double arrow_until_ = -1;
};

// The widgets under `parent` (a full-screen layer) and the component that drives them.
Ref<CombatHud> build_combat_hud(const Ref<SceneObject>& parent);

}  // namespace fps::app
