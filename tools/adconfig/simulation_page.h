#pragma once
// adconfig simulate --html: the simulation as one self-contained HTML page (inline SVG, no
// script, no outside resource): the waterfall per placement (what each moment's calls
// showed), full-screen impressions per network over the simulated time, the moments and the
// totals.

#include <string>

#include "tools/adconfig/ad_simulation.h"

namespace fps::tool {

// `heading` says what was simulated ("Online start, 3 documents, seed 1, ...").
std::string simulation_html(const SimulationResult& result, const std::string& heading);

}  // namespace fps::tool
