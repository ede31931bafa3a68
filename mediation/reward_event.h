#pragma once
// The reward event's type: handlers take a sender and an event-arguments object. Subscribers
// that are components are dropped once they are destroyed (see platform/event.h).

#include "platform/event.h"

namespace fps {

// The (empty) arguments of a reward event.
struct RewardEventArgs {};

using RewardEvent = Event<const void*, const RewardEventArgs&>;

}  // namespace fps
