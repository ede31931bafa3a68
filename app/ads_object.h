#pragma once
// The ads object: the template the configuration store instantiates when its loader chain
// ends (or the level-selection boot object asks it to), carrying Adscaller, the mediation
// controller and every network adapter. fps-game and the publisher's simulator
// (adconfig simulate) make it from this one template.

#include "platform/engine.h"

namespace fps::app {

// "AdsCaller": the components in the order they are made (see ads_object.cpp).
Template ads_object_template();

// The house full-screen card's scene ("FullScrenInstertitial") until the card itself is in
// the build: it asks for the banner again and unloads itself as soon as it is enabled, as
// the card does when house ads are off.
void build_house_card_placeholder();

}  // namespace fps::app
