// The analytics plugin, simulated: it checks the key the way the service would reject it and
// remembers the session; no event is sent anywhere.

#include "platform/analytics.h"

#include <memory>

#include "platform/device.h"
#include "platform/log.h"
#include "platform/process_static.h"

namespace fps::analytics {
namespace {

constexpr std::size_t kKeyLength = 20;

bool well_formed(const std::string& key) {
  if (key.size() != kKeyLength) return false;
  for (char c : key) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

}  // namespace

Flurry& Flurry::instance() {
  static ProcessStatic<std::shared_ptr<Flurry>> plugin;
  std::shared_ptr<Flurry>& made = plugin.get();
  if (!made) made = std::shared_ptr<Flurry>(new Flurry());  // the constructor is private
  return *made;
}

Status Flurry::start_session(const std::string& ios_key, const std::string& android_key) {
  if (started_) return Error{"Flurry: a session has already started"};
  const RuntimePlatform platform = device().platform();
  const std::string* key = nullptr;
  if (platform == RuntimePlatform::Android) {
    key = &android_key;
  } else if (platform == RuntimePlatform::IPhonePlayer) {
    key = &ios_key;
  } else {
    return Error{"Flurry: analytics runs only on Android and iOS"};
  }
  if (key->empty()) return Error{"Flurry: the API key is empty"};
  if (!well_formed(*key)) {
    return Error{"Flurry: the API key is malformed (expected 20 capital letters and digits)"};
  }
  started_ = true;
  api_key_ = *key;
  log("[sim] Flurry session started with key " + mask_secret(api_key_));
  return ok_status();
}

}  // namespace fps::analytics
