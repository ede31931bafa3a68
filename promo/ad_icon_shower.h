#pragma once
// AdIcon_Shower: the icon carousel, a small house ad on menu screens. It shows the picture of
// one of the publisher's other apps (from the catalogue's icon list and its cache files),
// opens that app's store page when tapped, and hides for 10 s when its cross is pressed.
// With its rotation on it brings the next picture in on its first child object and changes
// the app shown every 5.8 s of real time, also while the game is paused.
//
// Scene layout: the carousel's object carries a RawImage (the main picture) and a Button
// bound to on_Icon_Click; a cross button bound to OnCrossbtn; for the rotation, the first
// child object carries its own RawImage.

#include <string>

#include "platform/engine.h"
#include "platform/routines.h"

namespace fps {

class ReaderXMLController;

class AdIcon_Shower : public Component {
 public:
  // --- fields, in declaration order
  std::string temp_addpackage;       // package of the app on the main icon: the store target of a tap
  std::string temp_iconurl;          // promotion entry of the main icon
  std::string tempChild_addpackage;  // package whose picture the child icon loads
  std::string tempChild_iconurl;     // entry drawn for the next rotation
  bool AdiconSwitch = true;          // rotation with a child icon
  Ref<SceneObject> adiconchild;      // the child icon: the carousel's first child
  bool is_childimage = false;        // the child's picture loaded since the last next-image step
  int loopturn = 0;                  // rotation steps in a row that found no child picture

  // --- scene wiring
  void on_Icon_Click();  // the store page of the app shown
  void OnCrossbtn();     // hides the carousel for 10 s of game time
  void On_nowObject();   // shows it again (its enable sequence runs once more)

  // --- steps, public so that they can be driven one by one
  void switch_IconController();  // the rotation step
  void icon_Controller();
  void loadicons();
  void loadnextimage();                      // the next-image step
  Routine LoadSave_Icon_Routine();           // the main picture
  Routine ChildObj_LoadSave_Icon_Routine();  // the child's picture
  Routine CallManageRoutine();               // one rotation

  // Seconds of one rotation's three real-time waits, and the cross button's pause.
  static constexpr float kChildShowDelay = 3.0f;
  static constexpr float kMainSwapDelay = 1.8f;
  static constexpr float kNextStepDelay = 1.0f;
  static constexpr float kCrossSeconds = 10.0f;

 protected:
  void on_enabled() override;  // the enable sequence

 private:
  // The store when house ads can show at all: configuration done, house ads on, icons listed.
  static ReaderXMLController* usable_store();
  // Rotation is on and the child icon is there to bring pictures in.
  bool has_child_icon() const;
};

}  // namespace fps
