#pragma once
// The analytics service (Flurry) as the game sees it: one session started once per run.

#include <string>

#include "platform/result.h"

namespace fps::analytics {

// The plugin's single instance; each run (runtime) has its own, starting unstarted.
class Flurry {
 public:
  static Flurry& instance();
  Flurry(const Flurry&) = delete;
  Flurry& operator=(const Flurry&) = delete;

  // Starts the session with the key of the platform the app runs on (iOS or Android).
  // Fails, leaving the session unstarted, when that key is empty or malformed (a key is 20
  // capital letters and digits), when the platform is neither, or when a session has
  // already started (the first one stays).
  Status start_session(const std::string& ios_key, const std::string& android_key);
  bool started() const { return started_; }
  // The key the session runs with; empty until started.
  const std::string& api_key() const { return api_key_; }

 private:
  Flurry() = default;
  bool started_ = false;
  std::string api_key_;
};

}  // namespace fps::analytics
