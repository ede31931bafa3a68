#pragma once
// The first-person kit: the player (health, walking, looking, death fade, restart), its
// weapon (a ray from the camera, a hit effect per impact) and the two calls the kit makes
// into the game. The game never reaches into the kit's internals; it sets the calls once
// (FpsKit::calls) and applies damage through FpsPlayer::apply_damage.
//
// Every operation a person's touch controls would trigger (move, fire) is refused while the
// player's touch controls are hidden, or the player is dead or dying: the level managers
// hide the touch controls to stop play. Looking is not refused: a paused player may look.
//
// Headless the kit draws nothing: the fade is an Image whose alpha tests read, the hit
// effect an object made at the impact point for a moment.

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/math.h"
#include "platform/process_static.h"
#include "platform/ui.h"

namespace fps {

// The tag of colliders whose impacts the kit reports to the game as enemy hits.
inline constexpr const char* kEnemyTag = "Enemy1";

// One impact of one of the kit's shots.
struct FpsImpact {
  Ref<SceneObject> object;  // the object of the collider hit
  std::string tag;          // that object's tag, the surface of the hit effect
  Vec3 point;               // world position of the impact
  Vec3 normal;              // surface normal at the impact
  bool melee = false;       // a melee weapon's blow
};

// The calls the kit makes into the game. An empty call is not made.
struct FpsKitCalls {
  // The player's death fade is complete: once per death (or restart).
  std::function<void()> player_died;
  // An impact on a collider tagged "Enemy1", after its hit effect: once per impact.
  std::function<void(SceneObject& enemy)> enemy_hit;
};

class FpsKit {
 public:
  static inline ProcessStatic<FpsKitCalls> calls;

  // The kit's impact-effect routine, shared by every weapon of the kit: makes the hit
  // effect of the impact's surface tag (see FpsWeapon::surface_effects), then, for an
  // "Enemy1" collider, makes the enemy_hit call.
  static void impact(const FpsImpact& impact, const std::map<std::string, Template>& surface_effects,
                     const Template& default_effect, float effect_seconds);
};

// The player: health, a character body that walks, yaw on the body and pitch on the camera,
// and the death fade. Put it on the player body (tag "Player", with a character body
// collider of platform/physics.h); the enemies' shots find it on the object they hit.
class FpsPlayer : public Component {
 public:
  float health = 100;               // remaining health; the player dies when it reaches 0 or less
  float walk_speed = 4;             // world units per second of game time
  float max_pitch = 85;             // degrees up or down from level
  Ref<SceneObject> camera;          // child of the body that looks up and down; the weapon's eye
  Ref<SceneObject> touch_controls;  // the on-screen controls; unset: always allowed
  Ref<Image> fade;                  // full-screen black image; its object is shown for the fade and hidden after
  Ref<AudioSource> hurt_sound;      // its clip sounds once for every hit that lands (may be unset)

  static constexpr float kFadeSeconds = 1.2f;      // game seconds from death to black
  static constexpr float kFadeHideSeconds = 1.0f;  // game seconds from black to hiding the fade

  // Damage from an attacker (its object; may be empty). Ignored once dead or for an amount
  // that is not a finite positive number. Reaching 0 health starts the death fade.
  void apply_damage(float amount, const Ref<SceneObject>& attacker, bool melee);
  // The kit's restart action: goes through the same fade, so it ends in player_died too.
  void restart();

  // Walks by the axes (-1..1, forward along the body's facing, right across it) for
  // `seconds` of game time; a new move replaces the one under way. Refused (false) while
  // the touch controls are hidden or the player is dead.
  bool move(float forward, float right, float seconds);
  void stop_moving();
  bool moving() const { return move_left_ > 0; }
  // Turns by degrees: yaw about the vertical axis (body), pitch up positive (camera).
  void turn(float yaw_degrees, float pitch_degrees);
  // A look made with a finger on the touch controls. With aim_assist on and an enemy (an
  // "Enemy1" collider in sight) within kAssistCone degrees of the crosshair, the turn is
  // kAssistSlow as fast and pulled towards the enemy by kAssistPull of its size, never past
  // it; otherwise it is turn(). Mouse looks use turn() and get no help.
  void touch_look(float yaw_degrees, float pitch_degrees);
  // Turns body and camera so the camera looks at a world point.
  void aim_at(Vec3 world_point);
  // Yaw in degrees [0, 360) and pitch in degrees, up positive.
  float yaw() const;
  float pitch() const { return pitch_; }
  // Where the camera looks from and along (the body itself when there is no camera).
  Vec3 eye() const;
  Vec3 look_direction() const;

  bool dead() const { return dying_; }
  // Whether move and fire are allowed now: alive, and the touch controls shown (or unset).
  bool controls_enabled() const;
  // 0 before the fade, rising to 1 over kFadeSeconds.
  float fade_alpha() const;

  int hits_taken = 0;              // damage calls that landed while alive, for the session report
  Ref<SceneObject> last_attacker;  // who dealt the last of them (empty: nobody, or gone)

  bool aim_assist = true;                      // helps touch looks (a setting of the game; on for fingers)
  static constexpr float kAssistCone = 10;     // degrees off the crosshair an enemy is helped in
  static constexpr float kAssistSlow = 0.6f;   // share of the turn kept near an enemy
  static constexpr float kAssistPull = 0.35f;  // of the turn's size, added towards the enemy

 protected:
  void on_frame() override;

 private:
  void start_fade();
  // Yaw and pitch (degrees) to turn to look at the enemy in sight nearest the crosshair
  // within kAssistCone; nothing when there is none.
  std::optional<Vec2> assist_offset() const;
  void walk();
  void advance_fade();

  bool dying_ = false;
  bool fade_done_ = false;
  float fade_elapsed_ = 0;  // game seconds since the fade began
  float pitch_ = 0;         // the camera's; the yaw is the body's own rotation
  float move_forward_ = 0;
  float move_right_ = 0;
  float move_left_ = 0;  // game seconds of the current move still to walk
};

// The player's weapon: a ray from the player's camera along its look, the hit effect at
// the first collider hit, and the kit's calls for enemy hits. Put it on the player body.
class FpsWeapon : public Component {
 public:
  Ref<FpsPlayer> player;                            // the holder; empty: the FpsPlayer of this object
  float range = 1000;                               // world units; a melee weapon's reach is short
  bool melee = false;                               // its impacts are blows (FpsImpact::melee)
  float fire_interval = 0.1f;                       // game seconds between shots; a shot before is refused
  Template default_effect;                          // hit effect of a surface with no entry below (may be empty)
  std::map<std::string, Template> surface_effects;  // hit effect by surface tag
  float effect_seconds = 0.5f;                      // game seconds a hit effect stays
  Ref<AudioSource> shot_sound;  // its clip sounds once for every shot that leaves the weapon (may be unset)

  // Fires one shot. Refused (false) while the holder cannot fire (touch controls hidden,
  // dead) or before fire_interval has passed since the last shot.
  bool fire();

  int shots_fired = 0;  // shots that left the weapon, for the session report
  int hits = 0;         // shots that hit a collider tagged "Enemy1"

  // How the gun in the player's hands answers a shot, by the real time since it, so it plays
  // out when the shot freezes the game (the window draws it; headless it is only these values). The kick is 1 at the
  // shot and falls back to 0 over kRecoilSeconds; the muzzle flash shows for kFlashSeconds. The frame after the shot
  // counts as a 60th of a second at most, so however long it takes both show in it.
  static constexpr float kRecoilSeconds = 0.15f;
  static constexpr float kFlashSeconds = 0.06f;
  float recoil() const;
  bool muzzle_flash() const;

 private:
  Ref<FpsPlayer> holder();
  double since_shot() const;      // real seconds since the last shot, as the kick counts them
  double last_shot_ = -1e9;       // game time of the last shot
  double last_shot_real_ = -1e9;  // real time of the last shot
  long last_shot_frame_ = -2;     // frame_count() at the last shot
};

// The player's on-screen touch controls, finger by finger (platform/input.h): a finger that
// begins on `fire` fires while it stays on it (as fast as the weapon allows), one that begins
// on `stick` walks by how far it is dragged from where it began, one that begins on
// `look_pad` turns the player as it moves. Each claims its finger, so the three can be held
// at once by different fingers; lifting a finger (or sliding it off the fire button) ends
// only that finger's gesture. A finger that begins elsewhere is left alone (it ends as a
// tap). Fingers begin gestures only while the player's controls are enabled. Put it on the
// controls' object: hiding them ends every gesture.
class FpsTouchControls : public Component {
 public:
  Ref<FpsPlayer> player;
  Ref<FpsWeapon> weapon;
  Ref<SceneObject> stick;  // widgets with a RectTransform
  Ref<SceneObject> look_pad;
  Ref<SceneObject> fire;
  float stick_reach = 110;    // canvas units of drag for a full walk
  float pad_degrees = 0.25f;  // degrees of turn per canvas unit dragged on the look pad

  static constexpr float kWalkAhead = 0.2f;  // game seconds each frame's walk asks for

  int fingers() const { return static_cast<int>(fingers_.size()); }

 protected:
  void on_frame() override;
  void on_disabled() override;

 private:
  enum class Gesture { Stick, Look, Fire };
  struct Finger {
    Gesture gesture = Gesture::Look;
    Vec2 from;  // canvas units
    Vec2 at;
  };
  void begin_finger(int id, Vec2 point);
  void move_finger(int id, Vec2 point);
  void stop_walking();

  std::map<int, Finger> fingers_;
  bool walking_ = false;
};

}  // namespace fps
