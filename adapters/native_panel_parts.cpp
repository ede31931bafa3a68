/*
 * Helpers that switch a native ad's scene parts, fill its texts, collect its clickable rectangles
 * and step through three placement tiers. No state is kept here: the caller holds the tier as two
 * failure flags. tier_id, log_empty_tier and next_tier read them alike, ignoring the second flag
 * until the first is set.
 */
#include "adapters/native_panel_parts.h"

#include <string>

#include "adconfig/reader_xml_controller.h"
#include "platform/log.h"

namespace fps::native_panel {

void set_parts_active(std::initializer_list<Ref<SceneObject>> parts, bool active) {
  for (const Ref<SceneObject>& part : parts) {
    if (SceneObject* object = part.get()) object->set_active(active);
  }
}

void set_background(const Component& panel, bool shown) {
  if (Image* background = panel.get_component<Image>().get()) {
    background->color = shown ? kShownBackground : kHiddenBackground;
  }
}

void write_text(const Ref<Text>& element, const std::string& text) {
  if (Text* target = element.get()) target->text = text;
}

void write_button_text(const Ref<Button>& button, const std::string& text) {
  Button* target = button.get();
  if (target == nullptr) return;
  // The first text element found under the button's object, the button's own object first.
  write_text(target->object().get_component_in_children<Text>(), text);
}

std::vector<Ref<RectTransform>> clickable_areas(std::initializer_list<Ref<SceneObject>> parts) {
  std::vector<Ref<RectTransform>> areas;
  for (const Ref<SceneObject>& part : parts) {
    SceneObject* object = part.get();
    if (object == nullptr) continue;
    // A part without a rectangle is left out, so the result can be shorter than `parts` and its
    // indexes need not match.
    if (auto rect = object->get_component<RectTransform>()) areas.push_back(rect);
  }
  return areas;
}

// Returns a reference to one of the three arguments, so the strings passed in must outlive its
// use; a temporary would dangle.
const std::string& tier_id(bool first_failed, bool second_failed, const std::string& first, const std::string& second,
                           const std::string& third) {
  if (!first_failed) return first;
  if (!second_failed) return second;
  return third;
}

bool document_applied() {
  const ReaderXMLController* store = ReaderXMLController::instance.get().get();
  return store != nullptr && store->documents_applied > 0;
}

void log_empty_tier(const char* panel, bool first_failed, bool second_failed) {
  const int tier = !first_failed ? 1 : !second_failed ? 2 : 3;
  log(std::string(panel) + " has no placement id, counted as failed: tier " + std::to_string(tier));
}

bool next_tier(bool& first_failed, bool& second_failed) {
  // Bound to the caller's own flag, so setting it moves the tier. From false/false, successive
  // calls give true/false, then true/true, both returning true; a third call changes nothing and
  // returns false.
  bool& failed = !first_failed ? first_failed : second_failed;
  if (failed) return false;  // the third tier has failed
  failed = true;
  return true;
}

}  // namespace fps::native_panel
