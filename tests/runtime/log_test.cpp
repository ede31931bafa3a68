// The one rule for showing secrets in log lines.

#include <gtest/gtest.h>

#include "platform/log.h"

namespace fps {
namespace {

TEST(MaskSecret, ShowsAtMostTheLastFourCharactersOfALongSecretAndNothingOfAShortOne) {
  struct Case {
    std::string secret;
    std::string shown;
  } cases[] = {
      {"", ""},
      {"x", "****"},
      {"205123456", "****"},                       // an app id: too short to show any of it
      {"ABCDEFGHIJKLMNO", "****"},                 // 15 characters
      {"ABCDEFGHIJKLMNOP", "****MNOP"},            // 16
      {"ABCDE12345FGHIJ67890", "****7890"},        // an analytics key
      {"0123456789abcdef\xc3\xa9xyz", "****xyz"},  // never half a character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secret);
    EXPECT_EQ(mask_secret(c.secret), c.shown);
  }
}

}  // namespace
}  // namespace fps
