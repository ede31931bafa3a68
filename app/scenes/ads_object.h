#pragma once
// The ads object: the template the configuration store instantiates when its loader chain
// ends (or the level-selection boot object asks it to), carrying Adscaller, the mediation
// controller and every network adapter. fps-game and the publisher's simulator
// (adconfig simulate) make it from this one template.

#include "platform/engine.h"

namespace fps::app {

// "AdsCaller": the components in the order they are made (see ads_object.cpp).
Template ads_object_template();

}  // namespace fps::app
