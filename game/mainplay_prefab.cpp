#include "game/mainplay_prefab.h"

#include "game/ad_calls.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/time.h"

namespace fps {

void Mainplayprefab::on_created() {
  if (!onetime) return;
  // The configuration object keeps itself across scene loads; a later menu scene makes none.
  if (!xml_Readerobj) {
    log("Mainplayprefab: no configuration object template is set");
    return;
  }
  instantiate(xml_Readerobj);
}

void Mainplayprefab::on_started() {
  set_time_scale(1);
  if (onetime) {
    onetime = false;
    if (device().platform() == RuntimePlatform::Android) {
      with_adscaller([](AdPlacements& ads) { ads.request_smartbanner(); });
    }
    return;
  }
  with_adscaller([](AdPlacements& ads) {
    ads.show_smartbanner();
    ads.on_levelselection();
  });
}

}  // namespace fps
