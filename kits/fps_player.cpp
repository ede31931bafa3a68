// The kit's player: damage, the death fade, walking on the character body and looking.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/fpskit.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/time.h"

namespace fps {
namespace {

constexpr float kRadiansToDegrees = 57.29578f;

std::string number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

}  // namespace

void FpsPlayer::apply_damage(float amount, const Ref<SceneObject>& attacker, bool melee) {
  if (dying_ || !std::isfinite(amount) || amount <= 0) return;
  ++hits_taken;
  last_attacker = attacker;
  health = std::max(0.0f, health - amount);
  log("player: hit " + number(amount) + (melee ? " melee" : "") + " by " +
      (attacker ? attacker->name : std::string("nobody")) + ", health " + number(health));
  if (hurt_sound) hurt_sound->play_one_shot(hurt_sound->clip);
  if (health <= 0) {
    log("player: dead");
    start_fade();
  }
}

void FpsPlayer::restart() {
  if (dying_) return;
  log("player: restart");
  start_fade();
}

void FpsPlayer::start_fade() {
  dying_ = true;
  fade_elapsed_ = 0;
  stop_moving();
  if (fade) {
    fade->color.a = 0;
    fade->object().set_active(true);
  }
}

float FpsPlayer::fade_alpha() const {
  if (!dying_) return 0;
  return std::min(1.0f, fade_elapsed_ / kFadeSeconds);
}

void FpsPlayer::on_frame() {
  advance_fade();
  walk();
}

void FpsPlayer::advance_fade() {
  if (!dying_ || fade_done_) return;
  // Game time: a fade under way stands while the game is frozen.
  fade_elapsed_ += delta_time();
  if (fade) fade->color.a = fade_alpha();
  if (fade_elapsed_ < kFadeSeconds) return;
  fade_done_ = true;
  const FpsKitCalls& calls = FpsKit::calls;
  if (calls.player_died) calls.player_died();
  // The game usually freezes time when the fade is complete: the fade then stays black
  // until time runs again.
  invoke(
      [this] {
        if (fade) fade->object().set_active(false);
      },
      kFadeHideSeconds);
}

bool FpsPlayer::controls_enabled() const {
  if (dying_) return false;
  return !touch_controls || touch_controls->active_in_hierarchy();
}

bool FpsPlayer::move(float forward, float right, float seconds) {
  if (!controls_enabled() || !std::isfinite(forward) || !std::isfinite(right) || !std::isfinite(seconds)) {
    return false;
  }
  move_forward_ = std::clamp(forward, -1.0f, 1.0f);
  move_right_ = std::clamp(right, -1.0f, 1.0f);
  move_left_ = std::max(0.0f, seconds);
  return true;
}

void FpsPlayer::stop_moving() { move_left_ = 0; }

void FpsPlayer::walk() {
  if (move_left_ <= 0) return;
  if (!controls_enabled()) {
    stop_moving();  // hiding the controls stops a move under way
    return;
  }
  const float seconds = std::min(delta_time(), move_left_);
  move_left_ -= seconds;
  Vec3 forward = transform().forward();
  forward.y = 0;
  Vec3 right = transform().right();
  right.y = 0;
  Vec3 direction = forward.normalized() * move_forward_ + right.normalized() * move_right_;
  if (direction.length() > 1) direction = direction.normalized();  // diagonals are no faster
  const Vec3 delta = direction * (walk_speed * seconds);
  // Walking keeps the body's height: the levels are flat, and there is no fall to model.
  if (Ref<CharacterBody> body = get_component<CharacterBody>()) {
    body->move(delta);
  } else {
    transform().translate(delta, Transform::Space::World);
  }
}

float FpsPlayer::yaw() const { return transform().euler_angles().y; }

void FpsPlayer::turn(float yaw_degrees, float pitch_degrees) {
  if (!std::isfinite(yaw_degrees) || !std::isfinite(pitch_degrees)) return;
  transform().set_rotation(Quat::euler(0, yaw() + yaw_degrees, 0));
  pitch_ = std::clamp(pitch_ + pitch_degrees, -max_pitch, max_pitch);
  // Pitching up is a negative turn about the camera's x axis.
  if (camera) camera->transform.local_rotation = Quat::euler(-pitch_, 0, 0);
}

void FpsPlayer::aim_at(Vec3 world_point) {
  const Vec3 to = world_point - eye();
  const float across = std::sqrt(to.x * to.x + to.z * to.z);
  if (across < 1e-6f && std::fabs(to.y) < 1e-6f) return;
  const float target_yaw = across < 1e-6f ? yaw() : std::atan2(to.x, to.z) * kRadiansToDegrees;
  const float target_pitch = std::atan2(to.y, across) * kRadiansToDegrees;
  turn(target_yaw - yaw(), target_pitch - pitch_);
}

std::optional<Vec2> FpsPlayer::assist_offset() const {
  const Vec3 from = eye();
  std::optional<Vec2> best;
  for (const Ref<SceneObject>& enemy : find_objects_with_tag(kEnemyTag)) {
    Ref<Collider> collider = enemy->get_component<Collider>();
    if (!collider || !collider->is_active_and_enabled()) continue;
    const Vec3 to = collider->world_center() - from;
    const float across = std::sqrt(to.x * to.x + to.z * to.z);
    if (across < 1e-4f) continue;
    float yaw_off = std::atan2(to.x, to.z) * kRadiansToDegrees - yaw();
    yaw_off = std::remainder(yaw_off, 360.0f);  // the short way round
    const float pitch_off = std::atan2(to.y, across) * kRadiansToDegrees - pitch_;
    const float off = std::hypot(yaw_off, pitch_off);
    if (off > kAssistCone || (best && off >= std::hypot(best->x, best->y))) continue;
    // Only an enemy in sight: the first collider along the line is the enemy itself.
    std::optional<RayHit> hit = ray_cast(from, to.normalized(), to.length() + 1);
    if (!hit || hit->object.get() != enemy.get()) continue;
    best = Vec2{yaw_off, pitch_off};
  }
  return best;
}

void FpsPlayer::touch_look(float yaw_degrees, float pitch_degrees) {
  if (!std::isfinite(yaw_degrees) || !std::isfinite(pitch_degrees)) return;
  if (aim_assist) {
    if (std::optional<Vec2> offset = assist_offset()) {
      const float size = std::hypot(yaw_degrees, pitch_degrees);
      yaw_degrees *= kAssistSlow;
      pitch_degrees *= kAssistSlow;
      // The pull comes with the finger's motion only, so a still finger keeps its aim.
      const float off = std::hypot(offset->x, offset->y);
      if (off > 1e-4f) {
        const float pull = std::min(off, kAssistPull * size);
        yaw_degrees += offset->x / off * pull;
        pitch_degrees += offset->y / off * pull;
      }
    }
  }
  turn(yaw_degrees, pitch_degrees);
}

Vec3 FpsPlayer::eye() const { return camera ? camera->transform.position() : transform().position(); }

Vec3 FpsPlayer::look_direction() const { return camera ? camera->transform.forward() : transform().forward(); }

}  // namespace fps
