#pragma once
// What script commands can do to a running session. The session implements it; tests of
// the commands use a recording fake.

#include <string>

#include "platform/device.h"

namespace fps::app {

class SessionControl {
 public:
  virtual ~SessionControl() = default;

  // Runs `frames` frames of 1/60 s (fewer when the session ends on the way).
  virtual void run_frames(long frames) = 0;
  // Runs frames until `seconds` more of the runtime's real clock have passed.
  virtual void run_seconds(double seconds) = 0;
  // A tap at the centre of the live button named `name`, taken in the next frame, which is
  // run; without such a button it logs "script: no button <name>" and runs nothing.
  virtual void tap_button(const std::string& name) = 0;
  // A release of the back key in the next frame, which is run.
  virtual void press_back() = 0;
  virtual void set_connectivity(NetworkReachability reachability) = 0;
  // One log line per live UI element.
  virtual void dump_ui() = 0;
  // The same with each element's rectangle in screen pixels from the bottom left:
  // "ui: <kind> <name> <x> <y> <w> <h>".
  virtual void dump_ui_rects() {}
  // Ends the session as the platform closing the app would.
  virtual void quit() = 0;

  // The first-person player ("Player" with the kit). Without one each logs
  // "script: no player" and runs nothing.
  // Walks by the axes (each -1..1: forward, right) and runs frames for `seconds`; a refused
  // walk (controls hidden, player dead) logs "script: move refused" and the frames still run.
  virtual void move_player(float forward, float right, double seconds) = 0;
  // Turns by degrees (yaw right positive, pitch up positive); runs no frame.
  virtual void turn_player(float yaw, float pitch) = 0;
  // Turns the player to look at the nearest live object named `name` (at its collider's
  // centre); runs no frame. Without one it logs "script: no object <name>".
  virtual void aim_at(const std::string& name) = 0;
  // Fires the player's weapon, then runs one frame; a refused shot logs "script: fire refused".
  virtual void fire() = 0;
  // A tap where the nearest live object named `name` that shows through the scene camera
  // shows (the centre of its collider), taken in the next frame, which is run. Without such
  // an object it logs "script: no object <name>"; when none of them is on the screen,
  // "script: <name> is not on screen".
  virtual void tap_object(const std::string& name) = 0;

  // The window (headless sessions log "script: <command> skipped: no window", except for
  // click, which taps there directly).
  // Saves what is on screen as a PNG file; a file that cannot be written is logged.
  virtual void screenshot(const std::string& /*path*/) {}
  // A left click at a point in reference units (1280 x 720, from the bottom left), taken
  // in the next frame, which is run.
  virtual void click(float /*x*/, float /*y*/) {}
  // A press and release of the key of this name (SDL's names: "Escape", "Space", "R"),
  // taken in the next frame, which is run.
  virtual void press_key(const std::string& /*name*/) {}

  // A finger: down at a point in reference units (1280 x 720, from the bottom left), moved
  // to one, lifted where it last was. Taken in the next frame, which is run; in the window
  // through SDL's event queue as a touch screen's events. A finger that is already down
  // (down) or not down (move, up) logs "script: finger <id> is down" or "script: no finger
  // <id>" and runs nothing.
  virtual void touch_down(int /*id*/, float /*x*/, float /*y*/) {}
  virtual void touch_move(int /*id*/, float /*x*/, float /*y*/) {}
  virtual void touch_up(int /*id*/) {}
  // One log line with where the player stands and looks:
  // "player: at X Y Z yaw DEGREES pitch DEGREES health H"; runs no frame.
  virtual void dump_player() {}
};

}  // namespace fps::app
