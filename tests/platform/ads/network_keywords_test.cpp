// The keyword table: which texts select a network, and which order lists each may stand in.

#include <gtest/gtest.h>

#include "platform/ads/network_keywords.h"

namespace fps {
namespace {

TEST(NetworkKeywords, EachKeywordSelectsItsNetworkForTheOrderListsItServes) {
  struct Case {
    const char* keyword;
    KeywordNetwork network;
    bool rewarded_video;  // may stand in order list 3; every keyword serves lists 0, 1, 2
  } cases[] = {
      {"admob", KeywordNetwork::AdMob, true},         {"fb", KeywordNetwork::AudienceNetwork, false},
      {"unityad", KeywordNetwork::UnityAds, true},    {"adcolony", KeywordNetwork::AdColony, true},
      {"applovin", KeywordNetwork::AppLovin, true},   {"startapp", KeywordNetwork::StartApp, false},
      {"myinster", KeywordNetwork::HouseCard, false}, {"irns", KeywordNetwork::IronSource, true},
      {"cb", KeywordNetwork::Chartboost, true},
  };
  ASSERT_EQ(std::size(cases), kNetworkKeywords.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    std::optional<NetworkKeyword> found = find_network_keyword(c.keyword);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->network, c.network);
    EXPECT_EQ(network_keyword(c.network).keyword, c.keyword);
    for (int order = 0; order < 3; ++order) EXPECT_TRUE(found->supports(order_format(order)));
    EXPECT_EQ(found->supports(order_format(3)), c.rewarded_video);
  }
}

TEST(NetworkKeywords, AnyOtherTextSelectsNothing) {
  // "unity" is the first piece of the built-in default orders, and is no keyword.
  for (const char* text : {"unity", "Admob", " fb", "fb ", "", "null", "admob,fb"}) {
    EXPECT_FALSE(find_network_keyword(text)) << "'" << text << "'";
  }
}

}  // namespace
}  // namespace fps
