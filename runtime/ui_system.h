#pragma once
// UiSystem: the runtime's side of the UI. It knows the screen, routes every tap of a frame
// to the topmost live button under it (in the physics step, so taps work while the time
// scale is 0), hands the taps no button took on to the colliders of the scene, and keeps
// what the immediate-mode pass drew, so headless tools can list it.

#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/ui.h"

namespace fps {

class Runtime;

// One thing the immediate-mode pass drew.
struct GuiRecord {
  enum class Kind { Button, Label };
  Kind kind = Kind::Label;
  UiRect pixels_from_top_left;
  std::string text;
  bool pressed = false;  // buttons: a tap of this frame landed inside it
};

// Pixels along each edge of the screen that buttons keep clear of (a notch, rounded corners).
struct SafeArea {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The canvas. Widgets are laid out in canvas units: the reference 1280 x 720 scaled by one
// factor, the larger one that still fits the screen, so nothing is stretched and the
// canvas is at least 1280 x 720 units on any screen (wider on a phone of 19.5:9, taller on a
// 4:3 tablet). A canvas fills the screen; its content (what anchors hold on to) is the
// safe area.
class UiSystem {
 public:
  // The screen in pixels; values below 1 count as 1. An inset that leaves no room is
  // reduced so that at least a pixel of each axis stays.
  UiSystem(int screen_width, int screen_height, SafeArea safe_area = {});

  int screen_width() const { return width_; }
  int screen_height() const { return height_; }
  const SafeArea& safe_area() const { return safe_; }
  // Screen pixels (from the bottom left) to the reference space of scripts and back: 1280 x
  // 720 stretched over the whole screen, so a point names the same part of any screen.
  Vec2 to_reference(ScreenPoint pixels) const;
  ScreenPoint to_pixels(Vec2 reference) const;

  // Pixels per canvas unit.
  float canvas_scale() const { return scale_; }
  // The whole screen and its safe area, in canvas units.
  UiRect canvas_rect() const;
  UiRect safe_rect() const;
  // Screen pixels to canvas units and back.
  Vec2 to_canvas(ScreenPoint pixels) const;
  ScreenPoint canvas_to_pixels(Vec2 canvas) const;
  UiRect canvas_to_pixels(UiRect canvas) const;

  // Called by the runtime at the start of every frame: forgets the previous frame's taps
  // and the previous frame's immediate-mode records.
  void begin_frame();

  // The UI part of the physics step: each tap, in order, presses the topmost live button
  // under it; a blocked button takes the tap and does nothing. A press may change the UI,
  // so every tap looks at the UI as the taps before it left it.
  void route_taps(const std::vector<ScreenPoint>& taps);
  // This frame's taps that landed on no button, in order (pixels from the bottom left):
  // what a later physics step hands to the colliders of the scene.
  const std::vector<ScreenPoint>& taps_past_ui() const { return taps_past_ui_; }

  // The immediate-mode pass (see platform/ui.h). A gui button sees every tap of the frame,
  // whether or not a retained button took it: the immediate-mode pass draws above the rest.
  bool gui_button(UiRect pixels_from_top_left, const std::string& label, const std::vector<ScreenPoint>& taps);
  void gui_label(UiRect pixels_from_top_left, const std::string& text);
  // What the immediate-mode pass drew in the frame that ran last, in drawing order.
  const std::vector<GuiRecord>& gui_drawn() const { return gui_drawn_; }

 private:
  int width_;
  int height_;
  SafeArea safe_;
  float scale_;
  std::vector<ScreenPoint> taps_past_ui_;
  std::vector<GuiRecord> gui_drawn_;
};

// The UI system of the running runtime.
UiSystem& current_ui();
// The running runtime's canvas and its safe area, in canvas units; with no runtime running
// the reference 1280 x 720 with no inset.
UiRect current_canvas_rect();
UiRect current_safe_rect();

}  // namespace fps
