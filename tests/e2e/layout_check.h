#pragma once
// Checks of a screen's layout from "dump-ui rects": widgets off the screen, buttons under the
// safe area's insets, unmeant overlaps, widgets under a declared ad slot, banners in no
// declared slot, native ad parts past their panel. tests/e2e/screen_layout_test.cpp walks
// every screen with them; other sessions check the screens they reach.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/game_process.h"

namespace fps::e2e {

// --- where things are

struct Box {
  float x = 0, y = 0, w = 0, h = 0;  // pixels from the bottom left
  float right() const { return x + w; }
  float top() const { return y + h; }
};

inline float overlap_area(const Box& a, const Box& b) {
  const float w = std::min(a.right(), b.right()) - std::max(a.x, b.x);
  const float h = std::min(a.top(), b.top()) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

// Within a pixel (the dump rounds to whole pixels).
inline bool inside(const Box& inner, const Box& outer) {
  return inner.x >= outer.x - 1 && inner.y >= outer.y - 1 && inner.right() <= outer.right() + 1 &&
         inner.top() <= outer.top() + 1;
}

inline std::string describe(const Box& b) {
  std::ostringstream out;
  out << b.x << " " << b.y << " " << b.w << " " << b.h;
  return out.str();
}

struct Element {
  std::string kind;
  std::string name;
  Box box;
};

// "ui: <kind> <name> <x> <y> <w> <h>"; the name may hold spaces.
inline bool parse_rect_line(const std::string& text, Element& element) {
  if (!text.starts_with("ui: ")) return false;
  std::vector<std::string> words;
  std::istringstream in(text.substr(4));
  for (std::string word; in >> word;) words.push_back(word);
  if (words.size() < 6) return false;
  float numbers[4];
  for (int i = 0; i < 4; ++i) {
    const std::string& word = words[words.size() - 4 + static_cast<std::size_t>(i)];
    char* end = nullptr;
    numbers[i] = std::strtof(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0') return false;
  }
  element.kind = words[0];
  element.name.clear();
  for (std::size_t i = 1; i + 4 < words.size(); ++i) element.name += (i > 1 ? " " : "") + words[i];
  element.box = {numbers[0], numbers[1], numbers[2], numbers[3]};
  return true;
}

// Each "dump-ui rects" of a run: its lines share the stamp of the frame they were taken after.
inline std::vector<std::vector<Element>> dumps_of(const GameRun& run) {
  std::vector<std::vector<Element>> dumps;
  double stamp = -1;
  for (const LogLine& line : run.log) {
    Element element;
    if (!parse_rect_line(line.text, element)) continue;
    if (dumps.empty() || line.time != stamp) dumps.emplace_back();
    stamp = line.time;
    dumps.back().push_back(element);
  }
  return dumps;
}

// --- the screen sizes, each with the insets of its notch or its system bars

struct ScreenSize {
  const char* name;
  int width, height;
  int left, top, right, bottom;  // the safe area's insets in pixels
};

inline const ScreenSize kSizes[] = {
    {"phone_16x9_720p", 1280, 720, 48, 0, 0, 0},
    {"phone_16x9_1080p", 1920, 1080, 72, 0, 0, 30},
    {"phone_19_5x9", 2340, 1080, 132, 0, 0, 63},
    {"tablet_4x3", 2048, 1536, 0, 48, 0, 32},
};

// The game's canvas on a screen: the 1280 x 720 reference scaled evenly to fit.
struct Layout {
  explicit Layout(const ScreenSize& size) : size(size) {
    scale = std::min(static_cast<float>(size.width) / 1280, static_cast<float>(size.height) / 720);
  }
  Box screen() const { return {0, 0, static_cast<float>(size.width), static_cast<float>(size.height)}; }
  Box safe() const {
    return {static_cast<float>(size.left), static_cast<float>(size.bottom),
            static_cast<float>(size.width - size.left - size.right),
            static_cast<float>(size.height - size.top - size.bottom)};
  }
  float units(float canvas_units) const { return canvas_units * scale; }

  const ScreenSize& size;
  float scale = 1;
};

// --- the ad slots: where the networks and the window put things over the game's UI

enum class Slot {
  TopBanner,     // a standard banner (320 x 50 dp) at the top of the safe area
  BottomBanner,  // the same at the bottom
  Rectangle,     // the AdMob medium rectangle (300 x 250 dp) in the bottom-left corner
  FpsCounter,    // the window's frame-rate counter (--show-fps), near the top-right corner
};

inline const char* slot_name(Slot slot) {
  switch (slot) {
    case Slot::TopBanner: return "top banner";
    case Slot::BottomBanner: return "bottom banner";
    case Slot::Rectangle: return "medium rectangle";
    case Slot::FpsCounter: return "frame-rate counter";
  }
  return "slot";
}

// In canvas units a dp is 2 units (a landscape phone is 360 dp high, the canvas 720 units).
inline Box slot_box(Slot slot, const Layout& layout) {
  const Box safe = layout.safe();
  const float centre = safe.x + safe.w / 2;
  switch (slot) {
    case Slot::TopBanner:
      return {centre - layout.units(320), safe.top() - layout.units(100), layout.units(640), layout.units(100)};
    case Slot::BottomBanner: return {centre - layout.units(320), safe.y, layout.units(640), layout.units(100)};
    case Slot::Rectangle: return {safe.x, safe.y, layout.units(600), layout.units(500)};
    case Slot::FpsCounter:
      return {safe.right() - layout.units(310), safe.top() - layout.units(40), layout.units(140), layout.units(32)};
  }
  return {};
}

struct Screen {
  const char* name;
  // The element the screen's own layer starts with: what is drawn before it lies beneath a
  // dialog and takes no part in the overlap checks.
  const char* layer;
  std::vector<Slot> slots;
  // The native ad panel the medium rectangle takes the place of (its parts may lie in the
  // rectangle's slot: the two are never on screen together).
  const char* rectangle_replaces = "";
};

// --- the checks

inline bool is_widget(const Element& e) { return e.kind != "banner" && e.kind != "adcard"; }
inline bool takes_room(const Element& e) { return e.kind == "button" || e.kind == "text" || e.kind == "rawimage"; }

// Whether `a` and `b` are meant to overlap: one is part of the other by the builders'
// naming ("Play" and its "Play label", a native panel and its "...Title"), or one is the
// picture of a button of the same name.
inline bool meant_together(const Element& a, const Element& b) {
  return a.name.starts_with(b.name) || b.name.starts_with(a.name);
}

inline std::vector<std::string> problems_of(const Screen& screen, const std::vector<Element>& all,
                                            const Layout& layout) {
  std::vector<std::string> problems;
  auto say = [&](const std::string& what) { problems.push_back(screen.name + std::string(": ") + what); };
  std::size_t from = all.size();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].name == screen.layer) {
      from = i;
      break;
    }
  }
  if (from == all.size()) {
    say(std::string("no element ") + screen.layer + " on screen");
    return problems;
  }
  std::vector<Element> layer(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
  // Nothing leaves the screen; buttons stay inside the safe area.
  for (const Element& e : layer) {
    if (!is_widget(e)) continue;
    if (!inside(e.box, layout.screen())) say(e.kind + " " + e.name + " " + describe(e.box) + " leaves the screen");
    if (e.kind == "button" && !inside(e.box, layout.safe())) {
      say("button " + e.name + " " + describe(e.box) + " is under the safe area's insets");
    }
  }
  // Nothing that takes room overlaps another, unless they belong together.
  for (std::size_t i = 0; i < layer.size(); ++i) {
    const Element& a = layer[i];
    if (!is_widget(a) || !takes_room(a)) continue;
    for (std::size_t j = i + 1; j < layer.size(); ++j) {
      const Element& b = layer[j];
      if (!is_widget(b) || !takes_room(b) || meant_together(a, b)) continue;
      if (overlap_area(a.box, b.box) > 1) {
        say(a.kind + " " + a.name + " " + describe(a.box) + " overlaps " + b.kind + " " + b.name + " " +
            describe(b.box));
      }
    }
  }
  // The game's widgets keep clear of the declared slots.
  for (Slot slot : screen.slots) {
    const Box box = slot_box(slot, layout);
    for (const Element& e : layer) {
      if (!is_widget(e) || !takes_room(e)) continue;
      if (slot == Slot::Rectangle && *screen.rectangle_replaces != '\0' &&
          e.name.starts_with(screen.rectangle_replaces)) {
        continue;
      }
      if (overlap_area(e.box, box) > 1) {
        say(e.kind + " " + e.name + " " + describe(e.box) + " lies under the " + slot_name(slot) + " " + describe(box));
      }
    }
  }
  // Every banner on screen sits in a declared slot. (The full-screen card covers the whole
  // game while it is up: it has no slot to keep clear of.)
  for (const Element& e : all) {
    if (e.kind != "banner") continue;
    bool declared = false;
    for (Slot slot : screen.slots) {
      const Box box = slot_box(slot, layout);
      declared = declared || (std::abs(box.x - e.box.x) <= 2 && std::abs(box.y - e.box.y) <= 2 &&
                              std::abs(box.w - e.box.w) <= 2 && std::abs(box.h - e.box.h) <= 2);
    }
    if (!declared) say("banner " + e.name + " " + describe(e.box) + " is in no slot declared for the screen");
  }
  // A native ad panel's parts stay inside the panel.
  for (const Element& panel : layer) {
    if (!panel.name.ends_with("NativePanel") && !panel.name.ends_with("NativeBanner")) continue;
    for (const Element& part : layer) {
      if (part.name == panel.name || !part.name.starts_with(panel.name) ||
          part.name.find("AdFrame") != std::string::npos || part.name.find("NativeBanner") != std::string::npos) {
        continue;
      }
      if (!inside(part.box, panel.box)) {
        say(part.kind + " " + part.name + " " + describe(part.box) + " runs past its panel " + describe(panel.box));
      }
    }
  }
  return problems;
}

// The "--size" and "--safe-area" arguments of a screen size.
inline std::vector<std::string> size_args(const ScreenSize& size) {
  return {"--size", std::to_string(size.width) + "x" + std::to_string(size.height), "--safe-area",
          std::to_string(size.left) + "," + std::to_string(size.top) + "," + std::to_string(size.right) + "," +
              std::to_string(size.bottom)};
}

}  // namespace fps::e2e
