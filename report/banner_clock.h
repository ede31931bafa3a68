#pragma once
// How long each network's banners were on screen, in seconds of the runtime's real clock:
// sampled after every frame from the simulated exchange's banner list (a banner kept hidden
// in place does not count). Medium rectangles are banners to the exchange and count too.

#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace fps::app {

class BannerClock {
 public:
  // Adds `frame_seconds` for every banner visible now (the running runtime's exchange).
  void sample(double frame_seconds);
  // {"<keyword>": {"seconds": S, "positions": {"bottom": S, ...}}, ...}, networks by name.
  nlohmann::json section() const;

 private:
  std::map<std::string, std::map<std::string, double>> seconds_;  // network -> position -> s
};

}  // namespace fps::app
