#pragma once
// The check every session report must pass: what it says appeared is the simulated market's
// books. The full-screen shows of each network are the timeline's shows of it plus the
// impressions outside moments, and the placements count what appeared.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace fps::e2e {

inline bool is_network(const std::string& shown) {
  return shown != "none" && shown != "off" && shown != "busy" && shown != "myinster";
}

// Every reading of the report must agree with the market's books: the full-screen shows of
// every network are the timeline's network shows plus the impressions outside moments, each
// network's own count too, and the placements count what appeared. Returns how many
// full-screen shows came outside moments (the chain's first interstitial).
inline int expect_books_agree(const nlohmann::json& ads) {
  std::map<std::string, int> books, moments, outside;
  for (const auto& [network, formats] : ads["networks"].items()) {
    for (const char* format : {"interstitial", "video"}) {
      if (formats.contains(format)) books[network] += formats[format]["shows"].get<int>();
    }
  }
  std::map<std::string, int> appeared_per_moment;
  for (const nlohmann::json& call : ads["timeline"]) {
    const std::string shown = call["shown"];
    if (is_network(shown)) ++moments[shown];
    if (shown != "none" && shown != "off" && shown != "busy") ++appeared_per_moment[call["moment"].get<std::string>()];
    if (call["believed"] == "off") {
      EXPECT_EQ(shown, "off");
    }
  }
  int in_moments = 0;
  for (const nlohmann::json& show : ads["impressions"]) {
    const std::string format = show["format"];
    if (format != "interstitial" && format != "video") continue;
    if (show["moment"].is_null()) {
      ++outside[show["network"]];
    } else {
      ++in_moments;
    }
  }
  int timeline_network_shows = 0;
  for (const auto& [network, n] : moments) timeline_network_shows += n;
  EXPECT_EQ(in_moments, timeline_network_shows);
  for (const auto& [network, n] : books) {
    EXPECT_EQ(n, moments[network] + outside[network]) << network << " in " << ads.dump();
  }
  for (const auto& [moment, p] : ads["placements"].items()) {
    EXPECT_EQ(p["shown"], appeared_per_moment[moment]) << moment;
    EXPECT_LE(p["shown"].get<int>() + p["missed"].get<int>(), p["walked"].get<int>()) << moment;
  }
  int outside_moments = 0;
  for (const auto& [network, n] : outside) outside_moments += n;
  return outside_moments;
}

}  // namespace fps::e2e
