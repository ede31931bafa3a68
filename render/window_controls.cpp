#include "render/window_controls.h"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL.h>

#include "platform/fpskit.h"
#include "platform/scenes.h"
#include "render/ad_overlay.h"
#include "render/gl_window.h"
#include "runtime/runtime.h"
#include "runtime/ui_system.h"
#include "runtime/ui_tree.h"
#include "sim/ads/ad_exchange.h"

namespace fps::render {
namespace {

constexpr float kMouseDegrees = 0.15f;  // degrees of turn per pixel of captured motion
constexpr float kPadDegrees = 0.25f;    // per reference unit dragged on the look pad
constexpr float kStickReach = 110;      // reference units of drag for a full stick
constexpr float kWalkAhead = 0.2f;      // game seconds each frame's walk asks for

// The live UI element of `kind`-less name under a reference point (the on-screen stick and pad).
bool on_panel(const World& world, const char* name, Vec2 point) {
  for (const UiElement& element : ui_elements(world)) {
    if (element.name == name && element.rect.contains(point)) return true;
  }
  return false;
}

FpsWeapon* weapon_of(FpsPlayer& player) { return player.object().get_component<FpsWeapon>().get(); }

}  // namespace

FpsPlayer* live_player() {
  Ref<SceneObject> body = find_object("Player");
  return body ? body->get_component<FpsPlayer>().get() : nullptr;
}

ScreenPoint WindowControls::to_screen(const Runtime& runtime, Vec2 p) const {
  int w = 1, h = 1;
  SDL_GetWindowSize(window_->sdl(), &w, &h);
  const UiSystem& ui = runtime.ui();
  return {p.x / static_cast<float>(std::max(w, 1)) * static_cast<float>(ui.screen_width()),
          (1 - p.y / static_cast<float>(std::max(h, 1))) * static_cast<float>(ui.screen_height())};
}

Vec2 WindowControls::to_canvas(const Runtime& runtime, Vec2 window_point) const {
  return runtime.ui().to_canvas(to_screen(runtime, window_point));
}

bool WindowControls::poll(Runtime& runtime) {
  // Has to come first: find_object(), which the handlers reach through live_player(), is given no
  // runtime.
  runtime.make_current();
  bool open = true;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    // The loop goes on after a quit request, so the rest of the queue and this frame's input are
    // still handled.
    if (event.type == SDL_QUIT) open = false;
    handle(event, runtime);
  }
  per_frame(runtime);
  return open;
}

void WindowControls::handle(const SDL_Event& event, Runtime& runtime) {
  // A full-screen ad in front of the game takes every key, click and touch.
  if (AdOverlay::covering(ad_exchange())) return handle_on_ad(event, runtime);
  FpsPlayer* player = live_player();
  // A touch screen's fingers come as finger events; SDL's mouse copies of them are dropped.
  if ((event.type == SDL_MOUSEMOTION && event.motion.which == SDL_TOUCH_MOUSEID) ||
      ((event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) &&
       event.button.which == SDL_TOUCH_MOUSEID)) {
    return;
  }
  switch (event.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const TouchEvent::Phase phase = event.type == SDL_FINGERDOWN     ? TouchEvent::Phase::Began
                                      : event.type == SDL_FINGERMOTION ? TouchEvent::Phase::Moved
                                                                       : TouchEvent::Phase::Ended;
      const UiSystem& ui = runtime.ui();
      const ScreenPoint at{event.tfinger.x * static_cast<float>(ui.screen_width()),
                           (1 - event.tfinger.y) * static_cast<float>(ui.screen_height())};
      touch(runtime, TouchEvent{static_cast<int>(event.tfinger.fingerId), phase, at});
      break;
    }
    case SDL_KEYDOWN:
      if (event.key.repeat != 0) break;
      if (event.key.keysym.sym == SDLK_ESCAPE) {
        runtime.input().press_back();
        window_->set_pointer_captured(false);
      } else if (event.key.keysym.sym == SDLK_SPACE && player != nullptr) {
        if (FpsWeapon* weapon = weapon_of(*player)) weapon->fire();
      } else if (event.key.keysym.sym == SDLK_r && player != nullptr && player->controls_enabled()) {
        player->restart();
      }
      break;
    case SDL_MOUSEMOTION:
      if (window_->pointer_captured()) {
        look_dx_ += static_cast<float>(event.motion.xrel);
        look_dy_ += static_cast<float>(event.motion.yrel);
      } else if (held_) {
        held_ = to_canvas(runtime, {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)});
        const Vec2 before = drag_at_;
        drag_at_ = *held_;
        if (drag_ == Drag::Look && player != nullptr) {
          // A drag on the look pad is the finger's look: aim assist helps it, the mouse never.
          player->touch_look((drag_at_.x - before.x) * kPadDegrees, (drag_at_.y - before.y) * kPadDegrees);
        }
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button != SDL_BUTTON_LEFT) break;
      if (window_->pointer_captured()) {
        firing_ = true;
        break;
      }
      held_ = to_canvas(runtime, {static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
      drag_from_ = drag_at_ = *held_;
      drag_ = Drag::None;
      if (player != nullptr && player->controls_enabled() && !AdOverlay::covering(ad_exchange()) &&
          !button_at(runtime.world(), *held_)) {
        if (on_panel(runtime.world(), "MoveStick", *held_))
          drag_ = Drag::Stick;
        else if (on_panel(runtime.world(), "LookPad", *held_))
          drag_ = Drag::Look;
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button != SDL_BUTTON_LEFT) break;
      firing_ = false;
      if (window_->pointer_captured()) break;
      if (drag_ == Drag::None) click(runtime, {static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
      drag_ = Drag::None;
      held_.reset();
      break;
    default: break;
  }
}

void WindowControls::handle_on_ad(const SDL_Event& event, Runtime& runtime) {
  firing_ = false;
  drag_ = Drag::None;
  held_.reset();
  look_dx_ = look_dy_ = 0;
  if (event.type == SDL_KEYDOWN && event.key.repeat == 0 && event.key.keysym.sym == SDLK_ESCAPE) {
    AdOverlay::close_top(ad_exchange(), runtime.real_time());
  } else if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT) {
    ads_->click(ad_exchange(), runtime.real_time(),
                to_canvas(runtime, {static_cast<float>(event.button.x), static_cast<float>(event.button.y)}));
  }
}

void WindowControls::click(Runtime& runtime, Vec2 window_point) {
  const Vec2 point = to_canvas(runtime, window_point);
  SimAdExchange& exchange = ad_exchange();
  if (ads_->click(exchange, runtime.real_time(), point)) return;
  const bool on_button = static_cast<bool>(button_at(runtime.world(), point));
  runtime.input().tap(to_screen(runtime, window_point));
  // A click on the level itself (no button) takes the pointer for looking.
  FpsPlayer* player = live_player();
  if (!on_button && player != nullptr && player->controls_enabled()) window_->set_pointer_captured(true);
}

void WindowControls::touch(Runtime& runtime, TouchEvent event) {
  // While a full-screen ad is up the fingers are the ad's: a lifted one is a click on it.
  SimAdExchange& exchange = ad_exchange();
  if (AdOverlay::covering(exchange)) {
    if (event.phase == TouchEvent::Phase::Ended)
      ads_->click(exchange, runtime.real_time(), runtime.ui().to_canvas(event.point));
    return;
  }
  runtime.input().touch(event);
}

void WindowControls::per_frame(Runtime&) {
  FpsPlayer* player = live_player();
  const bool covered = AdOverlay::covering(ad_exchange());
  const bool controls_on = player != nullptr && player->controls_enabled() && !covered;
  // Entering a level takes the pointer; a pause, an outcome or an ad gives it back.
  if (controls_on && !controls_were_on_) window_->set_pointer_captured(true);
  if (!controls_on) window_->set_pointer_captured(false);
  controls_were_on_ = controls_on;
  // Behind an ad the game runs no frame: the player is left as it stood.
  if (covered) return;
  if (player == nullptr) {
    look_dx_ = look_dy_ = 0;
    walking_ = false;
    return;
  }
  if (look_dx_ != 0 || look_dy_ != 0) player->turn(look_dx_ * kMouseDegrees, -look_dy_ * kMouseDegrees);
  look_dx_ = look_dy_ = 0;

  float forward = 0, right = 0;
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  forward += static_cast<float>(keys[SDL_SCANCODE_W]) - static_cast<float>(keys[SDL_SCANCODE_S]);
  right += static_cast<float>(keys[SDL_SCANCODE_D]) - static_cast<float>(keys[SDL_SCANCODE_A]);
  if (drag_ == Drag::Stick) {
    forward += (drag_at_.y - drag_from_.y) / kStickReach;
    right += (drag_at_.x - drag_from_.x) / kStickReach;
  }
  forward = std::clamp(forward, -1.0f, 1.0f);
  right = std::clamp(right, -1.0f, 1.0f);
  if (forward != 0 || right != 0) {
    walking_ = player->move(forward, right, kWalkAhead);
  } else if (walking_) {
    player->stop_moving();
    walking_ = false;
  }
  if (firing_ && window_->pointer_captured()) {
    if (FpsWeapon* weapon = weapon_of(*player)) weapon->fire();  // refused until the interval passed
  }
}

}  // namespace fps::render
