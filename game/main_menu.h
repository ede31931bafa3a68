#pragma once
// The menu scene's main menu: its pages and dialogs, the sound toggle, the level buttons
// unlocked from the saved progress, the mission carousel, and the road into the gameplay
// scene. Buttons call MenuFunction with a command text, level buttons call SelectLevel.

#include <string>
#include <vector>

#include "platform/engine.h"

namespace fps {

// The publisher's developer page in the app store; a build setting of this game.
inline constexpr char kPublisherPageLink[] = "market://search?q=pub:FPS+Shooter+Studio";

class MainMenuuu : public Component {
 public:
  Ref<SceneObject> MainCanvas;              // the main menu page
  Ref<SceneObject> levelpanel;              // the level-selection page
  Ref<SceneObject> quitepanel;              // the quit confirmation dialog
  Ref<SceneObject> settingpanel;            // the settings page
  Ref<SceneObject> SoundOffBtn;             // shown while sound is paused
  Ref<SceneObject> SoundOnnBtn;             // shown while sound plays
  std::vector<Ref<SceneObject>> LevelBtns;  // each with a Button; entry k selects level k + 1
  Ref<SceneObject> loading;                 // shown while the gameplay scene is about to load
  Ref<SceneObject> modepanel;               // the mode-choice page
  Ref<SceneObject> missionss;               // the mission page
  std::vector<Ref<SceneObject>> mission;    // entries of the mission carousel
  int i = 2;                                // index of the carousel entry on show

  // Store pages opened by "More us" and "Rate us". An empty rate_us_link means this app's
  // own page, "market://details?id=" + the running app's identifier.
  std::string more_us_link = kPublisherPageLink;
  std::string rate_us_link;

  // One entry point for the menu buttons; exact, case-sensitive command texts.
  void MenuFunction(const std::string& btn_name);
  // Stores the chosen level, shows the loading indicator, loads "gameplay" 5 s later.
  void SelectLevel(int LevelIndex);
  // Loads the scene named "gameplay".
  void delayFunction();
  // Level buttons 0 .. MaxPlayed - 1 interactable, the rest not.
  void UpdatGui();
  // Back from the level selection to the main menu page.
  void Quite();
  // Next and previous entry of the mission carousel.
  void changerplus();
  void changerminus();

  // Seconds of game time between choosing a level and loading the gameplay scene.
  static constexpr float kLevelLoadDelay = 5;

 protected:
  void on_created() override;  // clears the settings store on the first run of the device
  void on_started() override;  // time scale 1; MaxPlayed at least 1; level buttons; sound toggle

 private:
  void show_mission(int index, bool shown);
  // The first half of a carousel step: hides the entry shown now (its index kept inside the
  // list). False, with a log line, when the carousel has no entries.
  bool hide_current_mission();
};

}  // namespace fps
