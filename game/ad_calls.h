#pragma once
// The game's calls into the advertising layer. Each one runs only while its singleton exists,
// so the game runs the same without ads (no ads object yet, or it was destroyed).

#include <utility>

#include "adconfig/reader_xml_controller.h"
#include "mediation/ad_placements.h"

namespace fps {

// Runs `call(placements)` when the ads object's entry points exist.
template <class F>
void with_adscaller(F&& call) {
  Ref<AdPlacements> placements = AdPlacements::instance.get();
  if (AdPlacements* target = placements.get()) std::forward<F>(call)(*target);
}

// Runs `call(store)` when the configuration store exists.
template <class F>
void with_configuration(F&& call) {
  Ref<ReaderXMLController> store = ReaderXMLController::instance.get();
  if (ReaderXMLController* target = store.get()) std::forward<F>(call)(*target);
}

}  // namespace fps
