#pragma once
// Banners: the StartApp banner screen. At start it puts a standard StartApp banner at the
// bottom and a 3D one at the top, and every immediate-mode pass draws a full-width "Back"
// button over the third fifth of the screen height. The button, or the back key released
// in that pass, takes both banners off and goes back to the scene at build index 0.

#include "platform/engine.h"

namespace fps {

class Banners : public Component {
 public:
  // Font size of the Back button: a twelfth of the screen's short side (the width in
  // portrait, the height otherwise), set each pass for the drawing backend.
  int back_font_size = 0;

 protected:
  void on_started() override;  // the two banners
  void on_gui() override;      // the Back button and the back key

 private:
  void go_back();
};

}  // namespace fps
