#pragma once
// What the native ad panel and the native banner strip share: showing and hiding their
// parts, the background that goes from invisible to faintly white, filling the texts, and
// the id of the tier in use. Every reference may be unset (a screen laid out without that
// part); an unset one is skipped.

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

namespace fps::native_panel {

// The background's colour: white, alpha 0 while no ad shows, 100 of 255 while one does.
inline constexpr Color kHiddenBackground{1, 1, 1, 0};
inline constexpr Color kShownBackground{1, 1, 1, 100.0f / 255.0f};

// The object of a part, for a text or button reference (empty when unset or gone).
template <class T>
Ref<SceneObject> object_of(const Ref<T>& part) {
  T* target = part.get();
  return target != nullptr ? target->object().ref() : Ref<SceneObject>();
}

// Whether a configuration document has been applied, so that the store holds the ids.
bool document_applied();
// The line of a tier whose id is empty, which counts as failed without a request.
void log_empty_tier(const char* panel, bool first_failed, bool second_failed);

// Shows or hides each part that is set, in the order given.
void set_parts_active(std::initializer_list<Ref<SceneObject>> parts, bool active);
// Sets the panel's background (the Image on its own object, if it has one).
void set_background(const Component& panel, bool shown);
// Writes `text` into a text element, and into the first text element under a button.
void write_text(const Ref<Text>& element, const std::string& text);
void write_button_text(const Ref<Button>& button, const std::string& text);
// The screen rectangles of the parts that are set and have one, in the order given.
std::vector<Ref<RectTransform>> clickable_areas(std::initializer_list<Ref<SceneObject>> parts);
// The guard of an ad's callbacks: it gives the panel while `ad` is still the panel's current
// ad (held in `field`) and not disposed, else nullptr. The SDK already stops the events of an
// ad that was replaced or disposed; the guard holds even for one that was due meanwhile.
template <class Panel, class Ad>
auto current_ad(const Ref<Panel>& panel, std::unique_ptr<Ad> Panel::*field, const Ad* ad) {
  return [panel, field, ad]() -> Panel* {
    Panel* target = panel.get();
    if (target == nullptr || (target->*field).get() != ad || ad->is_disposed()) return nullptr;
    return target;
  };
}

// The id of the tier in use: the first while it has not failed, then the second, then the
// third.
const std::string& tier_id(bool first_failed, bool second_failed, const std::string& first, const std::string& second,
                           const std::string& third);
// After a failure of the tier in use: marks it failed and says whether a next tier is left
// to ask (false once the third has failed too).
bool next_tier(bool& first_failed, bool& second_failed);

}  // namespace fps::native_panel
