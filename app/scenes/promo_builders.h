#pragma once
// The house ads in the game's scenes: the icon carousel that menu screens carry, and the
// scene of the full-screen card.

#include <string>

#include "app/scenes/scene_list.h"
#include "platform/engine.h"
#include "platform/math.h"
#include "promo/ad_icon_shower.h"

namespace fps::app {

// An icon carousel named `name` at `position` inside `parent`: the main picture with its
// button, the child icon "<name>Next" (its first child, hidden until a rotation shows it) and
// the cross button "<name>Cross".
Ref<AdIcon_Shower> make_ad_icon(const Ref<SceneObject>& parent, const std::string& name, Vec2 position);

// "FullScrenInstertitial": the card "FullScreenAd" over a backdrop that takes every tap, and
// its close button "CloseAd".
SceneEntry house_card_scene();

}  // namespace fps::app
