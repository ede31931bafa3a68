#pragma once
// What each call of a placement moment did, for the session report and the publisher's
// simulator. The entry points open a MomentScope for the length of the call; the walk notes
// the keyword that showed; when the scope closes, `moment_called` is raised once with the
// outcome. Nothing here changes what the moments do.
//
//   PlacementWatch::moment_called->subscribe([](const MomentCall& call) { ... });

#include <string>
#include <string_view>

#include "platform/event.h"
#include "platform/process_static.h"

namespace fps {

// The moments: the four placements of Adscaller and the rewarded video.
enum class AdMoment { pause, fail, select, exit, video };
inline constexpr int kAdMomentCount = 5;
const char* moment_name(AdMoment moment);  // "pause", "fail", "select", "exit", "video"

struct MomentCall {
  AdMoment moment = AdMoment::pause;
  bool suppressed = false;        // its switch in the configuration turned it off
  std::string shown;              // the keyword that showed ("myinster": the house card), or
                                  // kShownBusy; empty: none
  bool fallback = false;          // it came from the fallback rotation, after the list ran out
  bool skipped_platform = false;  // the platform gate skipped the walk (not on Android)
};

// What a call shows when an ad was already on screen and its walk did not start.
inline constexpr std::string_view kShownBusy = "busy";

struct PlacementWatch {
  // Raised when a call opens (nothing known yet but its moment) and when it closes.
  static inline ProcessStatic<Event<const MomentCall&>> moment_opened;
  static inline ProcessStatic<Event<const MomentCall&>> moment_called;
};

// Open for the length of one moment's call; raises moment_called when it closes.
class MomentScope {
 public:
  MomentScope(AdMoment moment, bool suppressed);
  ~MomentScope();
  MomentScope(const MomentScope&) = delete;
  MomentScope& operator=(const MomentScope&) = delete;

  bool suppressed() const { return suppressed_; }
  // The walk is not made on this platform: the call is counted apart from the walked ones.
  void skip_platform();

 private:
  bool suppressed_;
};

// Called by the walks when a network (or the house card) shows: the open moment, if any,
// takes the keyword. The first keyword of a call is kept.
void note_moment_shown(std::string_view keyword, bool fallback = false);
// Called by a walk that found the screen taken: the open moment shows kShownBusy.
void note_moment_busy();

}  // namespace fps
