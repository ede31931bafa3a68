#pragma once
// FullScreen_IntersController: the house full-screen card, the game's own interstitial. Its
// scene, "FullScrenInstertitial", is loaded on top of the current one by the mediation
// controller; the card shows the cached picture of one of the publisher's other apps, opens
// that app's store page when the picture is tapped, and removes its scene again when closed
// (close button or back key), asking for the banner as it goes.
//
// Scene layout: the picture object (`picture`) carries the RawImage of the picture and the
// Button bound to on_ClickAdButton; a close button on another object is bound to
// on_CloseButton. The component itself lives on an object that stays up (the card's canvas),
// so the close button and the back key still work when a picture that failed hides its
// object.

#include <string>

#include "platform/engine.h"
#include "platform/routines.h"

namespace fps {

class FullScreen_IntersController : public Component {
 public:
  std::string temp_addpackage;  // package of the app on the card
  std::string temp_iconurl;     // promotion entry of the app on the card
  Ref<SceneObject> picture;     // the picture object; empty: this component's own object

  void icon_Controller();           // picks the entry and starts loading its picture
  Routine LoadSave_Icon_Routine();  // puts the picture on the card
  void on_CloseButton();            // asks for the banner, removes the card's scene
  void on_ClickAdButton();          // the store page of the app on the card

  // Whether this card has been closed (its scene goes at the end of the frame).
  bool closing() const { return closing_; }

 protected:
  void on_enabled() override;    // the enable sequence
  void on_frame() override;      // the back key closes the card
  void on_destroyed() override;  // the screen is free again, however the scene went

 private:
  SceneObject& picture_object();
  bool closing_ = false;  // closed once: a second close in the same frame does nothing
};

}  // namespace fps
