#pragma once
// The diagnostic log: one line per event. Lines go to stderr and to the running
// runtime's capture, which tests read.

#include <string>
#include <string_view>

namespace fps {

void log(std::string_view text);

// A secret (key, signature, app id that grants access) as a log line may show it: "****"
// and then its last 4 characters when it has at least 16, "****" alone when it is shorter,
// and "" when it is empty. Every line that names a secret goes through this one rule, so the
// lines of a run together never show more of a secret than one of them does, and the mask
// does not give away the length.
std::string mask_secret(std::string_view secret);

}  // namespace fps
