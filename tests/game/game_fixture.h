#pragma once
// What the game-flow tests share: a stand-in for the ads object's entry points that records
// every call, and small helpers that build the few scene objects a test needs.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mediation/ad_placements.h"
#include "platform/engine.h"
#include "platform/process_static.h"
#include "platform/ui.h"
#include "sim/testing.h"

namespace fps::testing {

// Registers itself as the entry points when created and writes down each call by name.
class RecordingAds : public Component, public AdPlacements {
 public:
  static inline ProcessStatic<std::vector<std::string>> calls;

  void request_smartbanner() override { calls->push_back("request_smartbanner"); }
  void show_smartbanner() override { calls->push_back("show_smartbanner"); }
  void on_levelselection() override { calls->push_back("on_levelselection"); }
  void on_exit_AD() override { calls->push_back("on_exit_AD"); }
  void on_pause_AD() override { calls->push_back("on_pause_AD"); }
  void on_fail_sucess_commercial_AD() override { calls->push_back("on_fail_sucess_commercial_AD"); }

 protected:
  void on_created() override {
    AdPlacements::instance = Ref<AdPlacements>(self<RecordingAds>());
    dont_destroy_on_load(object().ref());
  }
};

using Calls = std::vector<std::string>;

// An ads object that persists across scene loads, as the real one does.
inline Ref<RecordingAds> make_ads() { return create_object("ads")->add_component<RecordingAds>(); }

// An object that starts shown or hidden.
inline Ref<SceneObject> make_object(const std::string& name, bool shown = true) {
  Ref<SceneObject> object = create_object(name);
  object->set_active(shown);
  return object;
}

// `count` level buttons, each with a Button.
inline std::vector<Ref<SceneObject>> make_buttons(const std::string& prefix, int count) {
  std::vector<Ref<SceneObject>> buttons;
  for (int k = 0; k < count; ++k) {
    Ref<SceneObject> button = create_object(prefix + std::to_string(k));
    button->add_component<Button>();
    buttons.push_back(button);
  }
  return buttons;
}

inline bool shown(const Ref<SceneObject>& object) { return object && object->active_self(); }

}  // namespace fps::testing
