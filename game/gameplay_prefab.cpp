/*
 * Requests the banner on creation; without an ads object nothing happens.
 */
#include "game/gameplay_prefab.h"

#include "game/ad_calls.h"

namespace fps {

void Gameplayprefab::on_created() {
  with_adscaller([](AdPlacements& ads) { ads.show_smartbanner(); });
}

}  // namespace fps
