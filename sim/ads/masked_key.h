#pragma once
// How the simulated SDKs write an app key or SDK key in the log: its first four characters
// and an ellipsis, never the whole (the rule the configuration loader uses for the analytics
// key). An empty key stays empty so the log shows that none was given.

#include <string>

namespace fps {

inline std::string masked_key(const std::string& key) {
  if (key.empty()) return "";
  return (key.size() > 4 ? key.substr(0, 4) : std::string()) + "\u2026";
}

}  // namespace fps
