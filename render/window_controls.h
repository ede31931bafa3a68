#pragma once
// A person's input in the window, turned into what the game already understands:
// - clicks are taps through the runtime's ScriptedInput (the path a script's `tap` takes),
//   at the point of release, mapped from the window onto the runtime's screen;
// - Escape is the back key (and lets the pointer go);
// - in a level (the player's controls shown) the pointer is captured: the mouse looks,
//   the left button fires (held: as fast as the weapon allows), W A S D walk, Space fires,
//   R is the kit's restart. Escape lets the pointer go; a click on the view takes it again;
// - without the capture the on-screen controls work with the mouse: dragging on
//   "MoveStick" walks, dragging on "LookPad" looks as a finger would (with the kit's aim
//   assist when the setting is on), "Fire" and "Pause" are buttons;
// - a touch screen's fingers go to the runtime's input (platform/input.h), where the kit's
//   touch controls follow each finger (stick, look pad and fire held at once) and any other
//   finger ends as a tap; every finger event passes WindowControls::touch;
// - while a full-screen ad is up, clicks and lifted fingers go to the ad card (its close
//   button).
// Movement and fire go through the kit (FpsPlayer::move, turn, restart; FpsWeapon::fire),
// which refuses them while the controls are hidden or the player is dead.

#include <optional>

#include "platform/input.h"
#include "platform/math.h"

union SDL_Event;

namespace fps {
class FpsPlayer;
class Runtime;
}  // namespace fps

namespace fps::render {

class AdOverlay;
class GlWindow;

class WindowControls {
 public:
  WindowControls(GlWindow& window, AdOverlay& ads) : window_(&window), ads_(&ads) {}

  // Takes every queued SDL event; returns false when the window was asked to close.
  bool poll(Runtime& runtime);
  // Where the left button is held, in canvas units (for the pressed look).
  std::optional<Vec2> held() const { return held_; }

 private:
  void handle(const SDL_Event& event, Runtime& runtime);
  // Every event while a full-screen ad is up: the card's buttons, and Escape closes it.
  void handle_on_ad(const SDL_Event& event, Runtime& runtime);
  void click(Runtime& runtime, Vec2 window_point);
  // The one way a finger event reaches the game, wherever it came from.
  void touch(Runtime& runtime, TouchEvent event);
  void per_frame(Runtime& runtime);                                        // walking, held fire, the pointer capture
  ScreenPoint to_screen(const Runtime& runtime, Vec2 window_point) const;  // the runtime's pixels
  Vec2 to_canvas(const Runtime& runtime, Vec2 window_point) const;

  GlWindow* window_;
  AdOverlay* ads_;
  std::optional<Vec2> held_;
  enum class Drag { None, Stick, Look } drag_ = Drag::None;
  Vec2 drag_from_;  // canvas units
  Vec2 drag_at_;
  bool firing_ = false;
  bool walking_ = false;
  bool controls_were_on_ = false;
  float look_dx_ = 0;  // mouse motion gathered this frame, window pixels
  float look_dy_ = 0;
};

// The live player's kit, or nullptr.
FpsPlayer* live_player();

}  // namespace fps::render
