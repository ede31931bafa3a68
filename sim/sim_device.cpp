/*
 * Answers each device query from a plain member that a setter can overwrite, so a change shows at
 * the next query, while open_url and quit only leave a record to read back.
 */
#include "sim/sim_device.h"

#include <utility>

#include "platform/log.h"

namespace fps {

SimDevice::SimDevice(std::string app_identifier) : app_identifier_(std::move(app_identifier)) {}

RuntimePlatform SimDevice::platform() const { return platform_; }

NetworkReachability SimDevice::reachability() const { return reachability_; }

std::string SimDevice::app_identifier() const { return app_identifier_; }

void SimDevice::open_url(const std::string& url) {
  opened_urls_.push_back(url);
  log("device: open url " + url);
}

// The app's own id is compared at call time, so after set_app_identifier the former id is found
// only if it was also installed.
Result<PackageInfo> SimDevice::get_package_info(const std::string& package_name, int /*flags*/) const {
  // The running app is installed, as on a phone.
  if (package_name != app_identifier_ && installed_.count(package_name) == 0) {
    return Error{"package not found: " + package_name};
  }
  return PackageInfo{package_name};
}

void SimDevice::quit() {
  quit_requested_ = true;
  log("device: quit");
}

void SimDevice::set_platform(RuntimePlatform platform) { platform_ = platform; }

void SimDevice::set_reachability(NetworkReachability reachability) { reachability_ = reachability; }

void SimDevice::set_app_identifier(std::string app_identifier) { app_identifier_ = std::move(app_identifier); }

void SimDevice::install_package(std::string package_name) { installed_.insert(std::move(package_name)); }

// Removing the running app's own id does not hide it, since get_package_info accepts that id
// without the set.
void SimDevice::remove_package(const std::string& package_name) { installed_.erase(package_name); }

}  // namespace fps
