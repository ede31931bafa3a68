#pragma once
// The placement entry points the game calls on the ads object. The ads object's `Adscaller`
// implements them and registers itself as `instance` when it is made; every caller checks
// that an instance exists and skips the call otherwise, so the game runs without ads.

#include "platform/engine.h"
#include "platform/process_static.h"

namespace fps {

class AdPlacements {
 public:
  virtual ~AdPlacements() = default;

  virtual void request_smartbanner() = 0;           // the first banner of the process
  virtual void show_smartbanner() = 0;              // bring the banner back on a new screen
  virtual void on_levelselection() = 0;             // a level chosen, the menu entered again
  virtual void on_exit_AD() = 0;                    // the quit dialog opened
  virtual void on_pause_AD() = 0;                   // in-level pause, leaving for the menu
  virtual void on_fail_sucess_commercial_AD() = 0;  // level failed

  // The live entry points; empty while no ads object exists (or once it is destroyed).
  static inline ProcessStatic<Ref<AdPlacements>> instance;
};

}  // namespace fps
