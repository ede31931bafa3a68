#pragma once
// The report's "banners": how long each network's banners were on screen, in seconds of the
// runtime's real clock, per position. The seconds are the simulated exchange's own (its
// books count the same, by format), so a banner kept hidden in place does not count and
// medium rectangles count with the banners.

#include <nlohmann/json.hpp>

#include "sim/ads/ad_exchange.h"

namespace fps::app {

// {"<keyword>": {"seconds": S, "positions": {"bottom": S, ...}}, ...}, networks by name.
nlohmann::json banners_section(const SimAdExchange& exchange);

}  // namespace fps::app
