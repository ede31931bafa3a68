#pragma once
// The network keywords of order strings and what each network can be asked for: the one
// table the mediation, the publisher's tool and the simulated exchange read. A keyword is
// matched exactly (case-sensitive, no trimming); any other text selects no network.

#include <array>
#include <optional>
#include <string_view>

namespace fps {

// What a placement asks a network for; a network's formats are a set of these.
enum class AdFormat : unsigned {
  Interstitial = 1u << 0,   // full-screen ad (order lists 0, 1, 2)
  RewardedVideo = 1u << 1,  // rewarded video (order list 3)
  Banner = 1u << 2,
  Rectangle = 1u << 3,  // medium rectangle
  Native = 1u << 4,     // native ad and native banner panels
};
constexpr unsigned operator|(AdFormat a, AdFormat b) { return static_cast<unsigned>(a) | static_cast<unsigned>(b); }
constexpr unsigned operator|(unsigned a, AdFormat b) { return a | static_cast<unsigned>(b); }

// The networks that have a keyword, in the table's order.
enum class KeywordNetwork {
  AdMob,
  AudienceNetwork,
  UnityAds,
  AdColony,
  AppLovin,
  StartApp,
  HouseCard,
  IronSource,
  Chartboost
};

struct NetworkKeyword {
  KeywordNetwork network;
  std::string_view keyword;  // as an order string spells it
  std::string_view name;     // as people call the network
  unsigned formats;          // AdFormat bits

  constexpr bool supports(AdFormat format) const { return (formats & static_cast<unsigned>(format)) != 0; }
};

// Rewarded video counts only where order list 3 may name the network: Audience Network and
// StartApp show rewarded videos elsewhere, never through the order table.
inline constexpr std::array<NetworkKeyword, 9> kNetworkKeywords{{
    {KeywordNetwork::AdMob, "admob", "AdMob",
     AdFormat::Interstitial | AdFormat::RewardedVideo | AdFormat::Banner | AdFormat::Rectangle},
    {KeywordNetwork::AudienceNetwork, "fb", "Audience Network",
     AdFormat::Interstitial | AdFormat::Banner | AdFormat::Native},
    {KeywordNetwork::UnityAds, "unityad", "Unity Ads", AdFormat::Interstitial | AdFormat::RewardedVideo},
    {KeywordNetwork::AdColony, "adcolony", "AdColony", AdFormat::Interstitial | AdFormat::RewardedVideo},
    {KeywordNetwork::AppLovin, "applovin", "AppLovin",
     AdFormat::Interstitial | AdFormat::RewardedVideo | AdFormat::Banner},
    {KeywordNetwork::StartApp, "startapp", "StartApp", AdFormat::Interstitial | AdFormat::Banner},
    {KeywordNetwork::HouseCard, "myinster", "house full-screen card", static_cast<unsigned>(AdFormat::Interstitial)},
    {KeywordNetwork::IronSource, "irns", "ironSource",
     AdFormat::Interstitial | AdFormat::RewardedVideo | AdFormat::Banner},
    {KeywordNetwork::Chartboost, "cb", "Chartboost", AdFormat::Interstitial | AdFormat::RewardedVideo},
}};

// The entry of a network.
constexpr const NetworkKeyword& network_keyword(KeywordNetwork network) {
  for (const NetworkKeyword& entry : kNetworkKeywords) {
    if (entry.network == network) return entry;
  }
  return kNetworkKeywords[0];  // unreachable: every network has its row
}

// The entry a keyword selects; nothing for any other text ("unity", " fb", "", "null").
constexpr std::optional<NetworkKeyword> find_network_keyword(std::string_view keyword) {
  for (const NetworkKeyword& entry : kNetworkKeywords) {
    if (entry.keyword == keyword) return entry;
  }
  return std::nullopt;
}

// The format an order list asks for: rewarded video for list 3, interstitial for the others.
constexpr AdFormat order_format(int ad_order) {
  return ad_order == 3 ? AdFormat::RewardedVideo : AdFormat::Interstitial;
}

}  // namespace fps
