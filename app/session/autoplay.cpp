#include "app/session/autoplay.h"

#include <cmath>
#include <map>

#include "app/session/session.h"
#include "app/session/ui_probe.h"
#include "mediation/main_ads_manager_controller.h"
#include "platform/engine.h"
#include "platform/fpskit.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/scenes.h"
#include "runtime/world.h"
#include "sim/ads/ad_exchange.h"

namespace fps::app {
namespace {

constexpr char kEnemyTag[] = "Enemy1";  // the enemies' colliders (the kit's target tag)
constexpr float kSightRange = 40;       // world units within which the bot shoots what it sees
constexpr double kStep = 0.25;          // real seconds of one walk or idle decision

// Live buttons by name: whether each can be pressed now.
std::map<std::string, bool> live_buttons() {
  std::map<std::string, bool> buttons;
  for (const std::string& line : describe_live_ui()) {
    constexpr std::string_view kButton = "ui: button ";
    if (!line.starts_with(kButton)) continue;
    const std::string rest = line.substr(kButton.size());
    const auto space = rest.rfind(' ');
    if (space == std::string::npos) continue;
    buttons[rest.substr(0, space)] = rest.substr(space + 1) == "interactable";
  }
  return buttons;
}

// The live objects tagged `tag` or named `name` (either may be empty) under `object`.
void collect(const Ref<SceneObject>& object, const std::string& tag, const std::string& name,
             std::vector<Ref<SceneObject>>& found) {
  if (!object || object->destroy_pending() || !object->active_in_hierarchy()) return;
  if ((!tag.empty() && object->tag == tag) || (!name.empty() && object->name == name)) found.push_back(object);
  for (int i = 0; i < object->child_count(); ++i) collect(object->child(i), tag, name, found);
}

// The text of the live objective, "" when none shows.
std::string objective_text() {
  constexpr std::string_view kObjective = "ui: text objtext ";
  for (const std::string& line : describe_live_ui()) {
    if (line.starts_with(kObjective)) return line.substr(kObjective.size());
  }
  return "";
}

bool tagged_enemy(Ref<SceneObject> object) {
  for (; object; object = object->parent()) {
    if (object->tag == kEnemyTag) return true;
  }
  return false;
}

// Degrees to turn right so that `forward` points along `direction`, both taken flat.
float yaw_towards(Vec3 forward, Vec3 right, Vec3 direction) {
  direction.y = 0;
  const float ahead = dot(direction, {forward.x, 0, forward.z});
  const float across = dot(direction, {right.x, 0, right.z});
  return static_cast<float>(std::atan2(across, ahead) * 180.0 / 3.14159265358979);
}

}  // namespace

std::optional<AutoplayMode> autoplay_mode_from_name(const std::string& name) {
  if (name == "levels") return AutoplayMode::Levels;
  if (name == "kill-count") return AutoplayMode::KillCount;
  if (name == "arcade") return AutoplayMode::Arcade;
  return std::nullopt;
}

AutoPlayer::AutoPlayer(Session& session, const CommandTable& commands, AutoplaySetup setup)
    : session_(session), commands_(commands), setup_(setup) {}

void AutoPlayer::play_until_done() {
  while (!session_.ended() && !done()) tick();
}

void AutoPlayer::play_until(double until) {
  constexpr double kSlack = 1e-9;
  while (!session_.ended() && session_.runtime().real_time() < until - kSlack) {
    if (done()) {
      session_.run_frames(1);
    } else {
      tick();
    }
  }
}

void AutoPlayer::tick() {
  const long frames = session_.runtime().frame_count();
  const double started = session_.runtime().real_time();  // behind an ad only the real clock moves
  session_.runtime().make_current();
  if (!close_ad_when_due()) {
    session_.runtime().make_current();
    const std::string scene = active_scene_name();
    if (scene == "gameplay") {
      in_gameplay();
    } else if (scene == "arcade") {
      in_arcade();
    } else if (scene == "menu") {
      in_menu();
    } else if (!tap_if_live("Play") && !tap_if_live("Menu")) {  // the title, the message scene
      session_.run_seconds(kStep);
    }
  }
  if (session_.runtime().frame_count() == frames && session_.runtime().real_time() == started) {
    session_.run_frames(1);
  }
}

bool AutoPlayer::tap_if_live(const std::string& name) {
  session_.runtime().make_current();
  if (!live_button_centre(name)) return false;
  session_.tap_button(name);
  return true;
}

bool AutoPlayer::close_ad_when_due() {
  const std::vector<ScreenAd> screen = ad_exchange().screen();
  const double now = session_.runtime().real_time();
  double shown_at = 0;
  if (!screen.empty()) {
    shown_at = screen.back().shown_at;
  } else if (is_scene_loaded(MainAdsManagerController::kHouseAdScene)) {
    if (house_card_since_ < 0) house_card_since_ = now;
    shown_at = house_card_since_;
  } else {
    house_card_since_ = -1;
    return false;
  }
  // A person looks at an ad for a moment before closing it.
  if (now - shown_at < kAdSeconds) {
    session_.run_seconds(kStep);
    return true;
  }
  if (const CommandRule* close = commands_.find("close-ad")) {
    close->run(session_, "");
  } else {
    session_.run_frames(1);
  }
  return true;
}

void AutoPlayer::in_menu() {
  run_started_ = -1;
  arcade_started_ = -1;
  const std::map<std::string, bool> buttons = live_buttons();
  auto pressable = [&buttons](const std::string& name) {
    const auto it = buttons.find(name);
    return it != buttons.end() && it->second;
  };
  if (setup_.mode == AutoplayMode::Levels) {
    int pick = 0;
    for (int n = 18; n >= 1 && pick == 0; --n) {
      if (pressable("Level" + std::to_string(n))) pick = n;
    }
    if (setup_.level && pressable("Level" + std::to_string(*setup_.level))) pick = *setup_.level;
    if (pick > 0) {
      session_.tap_button("Level" + std::to_string(pick));
      session_.run_seconds(6);  // the loading screen, then the gameplay scene
      return;
    }
    if (pressable("Play")) {
      session_.tap_button("Play");
      session_.run_seconds(1);  // the level page slides in
      return;
    }
  } else {
    const char* pick = setup_.mode == AutoplayMode::KillCount ? "KillCount" : "Arcade";
    if (pressable(pick)) {
      session_.tap_button(pick);
      session_.run_seconds(setup_.mode == AutoplayMode::KillCount ? 6 : 1);
      return;
    }
    if (pressable("Modes")) {
      session_.tap_button("Modes");
      session_.run_seconds(1);
      return;
    }
  }
  session_.run_seconds(kStep);
}

void AutoPlayer::end_run(const char* button) {
  ++runs_finished_;
  run_started_ = -1;
  if (done()) return;  // the last run stays on its end panel
  session_.tap_button(button);
  session_.run_seconds(1);
}

void AutoPlayer::in_gameplay() {
  const double now = session_.runtime().real_time();
  if (run_started_ < 0) {
    run_started_ = now;
    last_pause_ = now;
    last_moved_ = now;
  }
  const std::map<std::string, bool> buttons = live_buttons();
  auto live = [&buttons](const char* name) { return buttons.contains(name); };
  const bool paused = live("Resume") || live("resumebtn");
  // The end panels of either manager: a win goes on to the next level, a loss restarts.
  // GameManager's "Next" plays the chosen level again (the level number is the menu's), so
  // after a win there the way to the next level is the menu's level page.
  if (live("Next")) return end_run("Menu");
  if (live("Nextbtn")) return end_run("Nextbtn");
  if (!paused && live("Restart")) return end_run("Restart");
  if (!paused && live("Restartbtn")) return end_run("Restartbtn");
  if (paused) {
    if (now - run_started_ >= kRunLimit) {
      // Given up: the run ends through the pause page's restart.
      ++runs_finished_;
      run_started_ = -1;
      if (!done()) tap_if_live("Restart") || tap_if_live("Restartbtn");
      session_.run_seconds(1);
      return;
    }
    if (!tap_if_live("Resume")) tap_if_live("resumebtn");
    return;
  }
  // A level's objective stops the clock until it is read: the bot reads while it types and
  // taps "OK" once it has stopped growing.
  if (live("Okkobj")) {
    const std::string objective = objective_text();
    if (objective != objective_seen_) {
      objective_seen_ = objective;
      session_.run_seconds(kStep);
      return;
    }
    objective_seen_.clear();
    tap_if_live("Okkobj");
    session_.run_seconds(kStep);
    return;
  }
  if (now - last_pause_ >= kPauseEvery || now - run_started_ >= kRunLimit) {
    last_pause_ = now;
    if (tap_if_live("Pause") || tap_if_live("Pausebtn")) {
      session_.run_seconds(1);
      return;
    }
  }
  fight();
}

void AutoPlayer::fight() {
  session_.runtime().make_current();
  Ref<SceneObject> body = find_object("Player");
  FpsPlayer* player = body ? body->get_component<FpsPlayer>().get() : nullptr;
  if (player == nullptr || player->dead() || !player->controls_enabled()) {
    session_.run_seconds(kStep);
    return;
  }
  const Vec3 eye = player->eye();
  const Vec3 feet = body->transform.position();
  // The nearest enemy in sight of the scene; without one, the nearest wake zone of an enemy
  // still asleep (walking into it wakes the enemy).
  std::vector<Ref<SceneObject>> enemies;
  for (const Ref<SceneObject>& root : session_.runtime().world().roots()) collect(root, kEnemyTag, "", enemies);
  const bool awake = !enemies.empty();
  if (!awake) {
    for (const Ref<SceneObject>& root : session_.runtime().world().roots()) collect(root, "", "WakeZone", enemies);
  }
  Ref<SceneObject> target;
  float best = 0;
  for (const Ref<SceneObject>& enemy : enemies) {
    const float d = distance(enemy->transform.position(), feet);
    if (!target || d < best) {
      target = enemy;
      best = d;
    }
  }
  const double now = session_.runtime().real_time();
  if (distance(feet, last_position_) > 0.2f) {
    last_position_ = feet;
    last_moved_ = now;
  }
  if (!target) {
    // Nothing left to shoot: walk on, the level's other goals may lie ahead.
    session_.move_player(1, 0, kStep);
    return;
  }
  if (setup_.naive) return charge(*player, target);
  Vec3 aim = target->transform.position();
  if (Ref<Collider> collider = target->get_component_in_children<Collider>()) aim = collider->world_center();
  const Vec3 to_target = aim - eye;
  if (awake && best <= kSightRange) {
    std::optional<RayHit> hit = ray_cast(eye, to_target.normalized(), to_target.length() + 1);
    if (hit && tagged_enemy(hit->object)) {
      session_.aim_at(target->name);
      session_.fire();
      session_.run_seconds(0.15);
      return;
    }
  }
  // Walk: along the mesh's path when there is one, else straight at it.
  Vec3 goal = aim;
  if (has_navmesh()) {
    const NavPath path = find_path(feet, target->transform.position());
    for (const Vec3& corner : path.corners) {
      const Vec3 flat{corner.x - feet.x, 0, corner.z - feet.z};
      if (flat.length() > 0.5f) {
        goal = corner;
        break;
      }
    }
  }
  const Transform& facing = body->transform;
  float turn = yaw_towards(facing.forward(), facing.right(), goal - feet);
  if (now - last_moved_ > 1.5) {
    // Against a wall: turn away from it for a few steps.
    turn += ++unstick_turns_ % 2 ? 70.0f : -70.0f;
    last_moved_ = now;
  }
  session_.turn_player(turn, 0);
  session_.move_player(1, 0, kStep);
}

void AutoPlayer::charge(FpsPlayer& player, const Ref<SceneObject>& target) {
  const Transform& facing = player.transform();
  session_.turn_player(yaw_towards(facing.forward(), facing.right(), target->transform.position() - facing.position()),
                       0);
  if (target->tag == kEnemyTag) {
    session_.aim_at(target->name);
    session_.fire();
  }
  session_.move_player(1, 0, kStep);
}

void AutoPlayer::in_arcade() {
  const double now = session_.runtime().real_time();
  if (arcade_started_ < 0) arcade_started_ = now;
  // A round of the arcade is a run; then back to the menu for the next one.
  if (now - arcade_started_ >= 30) {
    ++runs_finished_;
    arcade_started_ = -1;
    if (!done()) tap_if_live("Menu");
    session_.run_seconds(1);
    return;
  }
  session_.runtime().make_current();
  // A planet spawns above the top edge and falls into view: tapped once it shows.
  Ref<SceneObject> planet = find_object("Planet");
  if (planet && planet->active_in_hierarchy() && tap_point_for(*planet)) {
    session_.tap_object("Planet");
    session_.run_seconds(0.2);
  } else {
    session_.run_seconds(kStep);
  }
}

void add_autoplay_command(CommandTable& table, AutoPlayer** player) {
  table.add("autoplay", {[](const std::string& argument) -> Status {
                           if (argument == "on" || argument == "off") return ok_status();
                           return Error{"needs on or off, not \"" + argument + "\""};
                         },
                         [player](SessionControl& control, const std::string& argument) {
                           auto* session = dynamic_cast<Session*>(&control);
                           if (session == nullptr || *player == nullptr) return;
                           if (argument == "on") {
                             AutoPlayer* bot = *player;
                             session->set_wait_driver([bot](double until) { bot->play_until(until); });
                           } else {
                             session->set_wait_driver(nullptr);
                           }
                         }});
}

}  // namespace fps::app
