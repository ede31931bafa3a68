#pragma once
// What the report's sections read of a session: the runtime and phone it ran on, the web
// requests it made, its scene loads and how it ended. The game's session implements it, so
// this library names no type of app/ and the game and adconfig's simulator can share it.

#include <string>
#include <vector>

#include "report/web_journal.h"
#include "runtime/runtime.h"
#include "sim/sim_device.h"

namespace fps::app {

// One load of a scene, as the report lists it.
struct SceneLoad {
  std::string name;
  int index = -1;
  std::string mode;  // "single" or "additive"
  double real_time = 0;
};

class ReportSubject {
 public:
  virtual ~ReportSubject() = default;
  virtual Runtime& runtime() = 0;
  virtual SimDevice& device() = 0;
  virtual const WebJournal& web_journal() const = 0;  // every web request so far
  virtual const std::vector<SceneLoad>& scene_loads() const = 0;
  virtual long log_lines() const = 0;
  virtual double wall_seconds() const = 0;   // differs from run to run
  virtual bool ended_by_quit() const = 0;    // the game or the script quit the app
  virtual const char* ended_by() const = 0;  // why the session ended, as the report names it
};

}  // namespace fps::app
