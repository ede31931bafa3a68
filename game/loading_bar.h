#pragma once
// Loading bars that fill from empty to full and start over.

#include "game/loading_indicator.h"

namespace fps {

class loadingbar : public LoadingIndicator {
 public:
  float speed = 1;  // fill per game second; scenes set their own

 protected:
  void on_started() override;  // empty
  void on_frame() override;    // full: empty again; otherwise fill by speed x frame time
};

// The coloured bar of the menus: the same motion as loadingbar.
class loadingcolorful : public loadingbar {};

}  // namespace fps
