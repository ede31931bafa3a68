#include "report/banner_clock.h"

#include <map>
#include <string>

namespace fps::app {

nlohmann::json banners_section(const SimAdExchange& exchange) {
  std::map<std::string, std::map<std::string, double>> seconds;  // network -> position -> s
  for (const auto& [where, s] : exchange.banner_seconds()) seconds[network_key(where.first)][where.second] += s;
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [network, positions] : seconds) {
    double total = 0;
    for (const auto& [position, s] : positions) total += s;
    out[network] = {{"seconds", total}, {"positions", positions}};
  }
  return out;
}

}  // namespace fps::app
