#pragma once
// SimDevice: the simulated phone of headless runs and tests, set up and read back by them.
//
// Limitations: no real package manager (a package is installed only if install_package
// named it or it is the running app's own id; a lookup returns only the name and ignores
// its flags, and answers the same on every platform); open_url only records and logs the
// URL, nothing is launched; quit only raises a flag for the host loop; connectivity changes
// only when set.

#include <set>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/result.h"

namespace fps {

class SimDevice final : public Device {
 public:
  // An Android phone on a local network (Wi-Fi), running the app `app_identifier`.
  explicit SimDevice(std::string app_identifier = "com.fps.shooter");

  RuntimePlatform platform() const override;
  NetworkReachability reachability() const override;
  std::string app_identifier() const override;
  // Records the URL (see opened_urls()) and logs "device: open url <url>".
  void open_url(const std::string& url) override;
  // Succeeds only for a package installed with install_package; otherwise the error is
  // "package not found: <name>". `flags` is accepted and ignored.
  Result<PackageInfo> get_package_info(const std::string& package_name, int flags) const override;
  // Sets quit_requested() and logs "device: quit"; the caller's loop decides when to stop.
  void quit() override;

  void set_platform(RuntimePlatform platform);
  // Takes effect at the next reachability() call, like a real connection change.
  void set_reachability(NetworkReachability reachability);
  void set_app_identifier(std::string app_identifier);
  // Installing twice is the same as once; removing a package that is not there does nothing.
  void install_package(std::string package_name);
  void remove_package(const std::string& package_name);

  // Every URL handed to open_url, oldest first.
  const std::vector<std::string>& opened_urls() const { return opened_urls_; }
  bool quit_requested() const { return quit_requested_; }

 private:
  RuntimePlatform platform_ = RuntimePlatform::Android;
  NetworkReachability reachability_ = NetworkReachability::ReachableViaLocalAreaNetwork;
  std::string app_identifier_;
  std::set<std::string> installed_;
  std::vector<std::string> opened_urls_;
  bool quit_requested_ = false;
};

}  // namespace fps
