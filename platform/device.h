#pragma once
// The device the app runs on: platform identity, connectivity, the app's own id,
// store links and other URLs, installed packages, quitting.

#include <string>

#include "platform/result.h"

namespace fps {

enum class RuntimePlatform { Android, IPhonePlayer, WindowsPlayer, OSXPlayer, LinuxPlayer };

enum class NetworkReachability {
  NotReachable,
  ReachableViaCarrierDataNetwork,
  ReachableViaLocalAreaNetwork,
};

struct PackageInfo {
  std::string package_name;
};

class Device {
 public:
  virtual ~Device() = default;

  virtual RuntimePlatform platform() const = 0;
  // Asked afresh on every call: connectivity can change at any time.
  virtual NetworkReachability reachability() const = 0;
  // The running app's own package identifier, e.g. "com.example.game".
  virtual std::string app_identifier() const = 0;
  // Hands a URL (web page or store intent) to the system.
  virtual void open_url(const std::string& url) = 0;
  // The package manager's lookup; fails when no such package is installed.
  virtual Result<PackageInfo> get_package_info(const std::string& package_name, int flags) const = 0;
  // Asks the platform to close the app.
  virtual void quit() = 0;
};

// The running runtime's device.
Device& device();

// Whether another activity (a network's full-screen ad) stands in front of the app now.
// The app gets no frame while one does, so only the frame that put it up sees true.
bool activity_in_front();

}  // namespace fps
