#include "game/levelselection_prefab.h"

#include "game/ad_calls.h"
#include "platform/time.h"

namespace fps {

void Levelselectionprefab::on_started() {
  set_time_scale(1);
  if (AdPlacements::instance.get()) {
    with_adscaller([](AdPlacements& ads) {
      ads.show_smartbanner();
      ads.on_levelselection();
    });
    return;
  }
  // The flag guards against a second request while the ads object is on its way (or after
  // it was destroyed): the store makes it at most once.
  with_configuration([](ReaderXMLController& store) {
    if (store.is_Available_adscallerobj) return;
    store.is_Available_adscallerobj = true;
    store.start_adscallerobj();
  });
}

}  // namespace fps
