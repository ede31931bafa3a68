/*
 * Builds the combat widgets and refreshes them every frame by polling the player, the weapon and
 * the kill counter. Hits arrive as running counts: a rise since the last frame becomes a deadline,
 * and a marker shows while the clock is short of it. The builder returns the component with its
 * sources unset; the caller fills them in afterwards, and a source that is missing is skipped or
 * read as zero.
 */
#include "app/scenes/combat_hud.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "app/scenes/level_goals.h"
#include "app/scenes/ui_builder.h"
#include "platform/time.h"

namespace fps::app {
namespace {

// Radians to degrees: atan2 gives radians, while the rotation below is set in degrees.
constexpr float kDegrees = 180 / std::numbers::pi_v<float>;
const Color kHealthGood{0.25f, 0.85f, 0.35f, 0.95f};
const Color kHealthHurt{0.95f, 0.75f, 0.15f, 0.95f};
const Color kHealthLow{0.95f, 0.2f, 0.15f, 0.95f};

Ref<SceneObject> image_object(const Ref<SceneObject>& parent, const std::string& name, Vec2 at, Vec2 size, Color color,
                              Image::FillMethod fill = Image::FillMethod::None) {
  auto object = create_object(name, parent);
  object->transform.local_position = Vec3{at.x, at.y, 0};
  object->add_component<RectTransform>()->size = size;
  auto image = object->add_component<Image>();
  image->color = color;
  image->fill_method = fill;
  return object;
}

// Touches the object only when its state changes, so calling this every frame does not activate it
// again and again; a null object is ignored.
void set_shown(const Ref<SceneObject>& object, bool shown) {
  if (object && object->active_self() != shown) object->set_active(shown);
}

}  // namespace

void CombatHud::on_frame() {
  const double now = real_time();
  if (FpsPlayer* body = player.get()) {
    const float health = std::clamp(body->health, 0.0f, kMaxHealth);
    if (Image* bar = health_bar.get()) {
      bar->set_fill_amount(health / kMaxHealth);
      // With these limits 60 is green, 40 amber and 20 red; exactly 50 is still green and exactly
      // 25 still amber, with no tint.
      bar->color = health < kLowHealth ? kHealthLow : (health < kMaxHealth / 2 ? kHealthHurt : kHealthGood);
    }
    set_shown(low_health_tint, health < kLowHealth);
    // Several hits in one frame start one window, and a later hit restarts it. The seen count is
    // stored even when it falls, so a counter that starts over does not mute the hits after it.
    if (body->hits_taken > hits_taken_seen_) arrow_until_ = now + kDamageArrowSeconds;
    hits_taken_seen_ = body->hits_taken;
  }
  if (const FpsWeapon* gun = weapon.get()) {
    if (gun->hits > hits_seen_) marker_until_ = now + kHitMarkerSeconds;
    hits_seen_ = gun->hits;
  }
  // Kept outside the weapon check, so a lit marker still goes out once the weapon is gone.
  set_shown(hit_marker, now < marker_until_);
  update_arrow(now);

  if (Text* count = kill_count.get()) {
    const MyGameManager* counter = kills.get();
    const LevelGoals* level_goals = goals.get();
    const LevelInfo* level = level_goals ? level_goals->level() : nullptr;
    const int done = counter ? counter->KilledEnemies : 0;
    // Menu levels show their own enemy count, since the kill counter is handed INT_MAX as its goal
    // in that mode.
    const int wanted = kill_count_mode ? (counter ? counter->Total : 0) : (level ? level->enemies : 0);
    count->text = std::to_string(done) + " / " + std::to_string(wanted);
  }
}

void CombatHud::update_arrow(double now) {
  const FpsPlayer* body = player.get();
  const SceneObject* shooter = body ? body->last_attacker.get() : nullptr;
  // The shooter is looked up each frame, so the arrow follows it as it moves and goes out early if
  // it no longer exists.
  const bool show = now < arrow_until_ && shooter != nullptr;
  set_shown(damage_arrow, show);
  if (!show || !damage_arrow) return;
  // The shooter's bearing from the player's facing, degrees to the right; on screen ahead is
  // up and right is right, so the arrow sits at that bearing on a ring round the centre.
  const Vec3 to = shooter->transform.position() - body->transform().position();
  const Vec3 forward = body->transform().forward();
  const Vec3 right = body->transform().right();
  // Height is left out. A shooter 5 units to the right and 0 ahead gives atan2(5, 0), 90 degrees:
  // the arrow sits at (130, 0) and turns by -90.
  const float bearing = std::atan2(to.x * right.x + to.z * right.z, to.x * forward.x + to.z * forward.z);
  damage_arrow->transform.local_position = Vec3{kArrowRadius * std::sin(bearing), kArrowRadius * std::cos(bearing), 0};
  // The arrow's picture points up; turning it counter-clockwise by -bearing points it out.
  damage_arrow->transform.local_rotation = Quat::euler(0, 0, -bearing * kDegrees);
}

Ref<CombatHud> build_combat_hud(const Ref<SceneObject>& parent) {
  auto layer = create_object("CombatHud", parent);
  layer->add_component<RectTransform>()->size = Vec2{kReferenceWidth, kReferenceHeight};
  auto hud = layer->add_component<CombatHud>();

  hud->low_health_tint = image_object(layer, "LowHealthTint", {0, 0}, {kReferenceWidth, kReferenceHeight},
                                      Color{0.85f, 0.05f, 0.05f, 0.6f});
  // Top left, clear of the top banner's slot (the middle half of the top edge).
  image_object(layer, "HealthBarFrame", {-490, 300}, {260, 28}, Color{0, 0, 0, 0.45f});
  // Smaller than its frame by 8 units each way, which leaves a dark border of 4 on every side.
  auto bar = image_object(layer, "HealthBar", {-490, 300}, {252, 20}, kHealthGood, Image::FillMethod::Horizontal);
  hud->health_bar = bar->get_component<Image>();
  make_text(layer, "KillLabel", {-565, 262}, {110, 36}, "kills", 24)->align = Text::Align::Left;
  hud->kill_count = make_text(layer, "KillCount", {-460, 262}, {120, 36}, "0 / 0", 26);
  hud->kill_count->align = Text::Align::Left;
  hud->hit_marker = image_object(layer, "HitMarker", {0, 0}, {36, 36}, Color{1, 1, 1, 0.95f});
  hud->damage_arrow =
      image_object(layer, "DamageArrow", {0, CombatHud::kArrowRadius}, {34, 46}, Color{0.95f, 0.15f, 0.1f, 0.9f});
  // These start hidden and on_frame shows them. The component sits on the layer, not on the
  // widgets, so hiding them does not stop its updates.
  for (const auto& shown_later : {hud->low_health_tint, hud->hit_marker, hud->damage_arrow}) {
    shown_later->set_active(false);
  }
  return hud;
}

}  // namespace fps::app
