/*
 * Keeps the open moment calls on a stack: a scope's constructor pushes a record, the notes fill in
 * the innermost one, and the destructor pops it and hands it to the subscribers.
 */
#include "mediation/placement_watch.h"

#include <utility>
#include <vector>

namespace fps {
namespace {

// The calls open now, innermost last (a moment inside another one is not something the game
// does, but it stays well-defined).
ProcessStatic<std::vector<MomentCall>> open_calls;

}  // namespace

const char* moment_name(AdMoment moment) {
  switch (moment) {
    case AdMoment::pause: return "pause";
    case AdMoment::fail: return "fail";
    case AdMoment::select: return "select";
    case AdMoment::exit: return "exit";
    case AdMoment::video: return "video";
  }
  return "pause";
}

MomentScope::MomentScope(AdMoment moment, bool suppressed) : suppressed_(suppressed) {
  open_calls->push_back(MomentCall{moment, suppressed, {}});
  PlacementWatch::moment_opened->raise(open_calls->back());
}

void MomentScope::skip_platform() {
  std::vector<MomentCall>& calls = open_calls;
  if (!calls.empty()) calls.back().skipped_platform = true;
}

MomentScope::~MomentScope() {
  std::vector<MomentCall>& calls = open_calls;
  if (calls.empty()) return;
  // The record leaves the stack before the event is raised, so a note made inside a handler cannot
  // alter the finished call.
  MomentCall call = std::move(calls.back());
  calls.pop_back();
  PlacementWatch::moment_called->raise(call);
}

void note_moment_shown(std::string_view keyword, bool fallback) {
  std::vector<MomentCall>& calls = open_calls;
  // A non-empty shown marks the call as settled: after "busy", a later "startapp" with fallback
  // true changes neither field.
  if (calls.empty() || !calls.back().shown.empty()) return;
  calls.back().shown = std::string(keyword);
  calls.back().fallback = fallback;
}

void note_moment_busy() { note_moment_shown(kShownBusy); }

}  // namespace fps
