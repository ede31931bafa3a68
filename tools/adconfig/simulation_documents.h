#pragma once
// The documents of a chain given on the command line, read and (unless --plain) opened with
// the pass phrase, ready for the simulator.

#include <optional>
#include <string>
#include <vector>

#include "tools/adconfig/ad_simulation.h"
#include "tools/adconfig/chain_arguments.h"

namespace fps::tool {

Result<std::vector<SimulationDocument>> read_simulation_documents(const std::vector<ChainEntry>& chain,
                                                                  const std::optional<std::string>& pass_phrase);

}  // namespace fps::tool
