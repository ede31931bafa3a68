/*
 * Tests the simulated device that stands in for a phone: platform, connectivity, app identifier,
 * installed packages, opened urls and the quit request. Tests prepare a SimDevice through its own
 * setters and mostly read it back through a Device reference, the view that code under test would
 * have. Opening a url and quitting leave a record on the device and a log line, whereas lookups
 * and setters leave the log untouched or unchecked.
 */
#include "sim/sim_device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/log_capture.h"

#include "runtime/testing.h"

namespace fps {
namespace {

// Captures fps::log lines for one test and keeps stderr quiet.
class SimDeviceTest : public ::testing::Test {
 protected:
  // Must stay above log_: members are initialized in declaration order, and log_ is bound to the
  // log inside this object.
  ScopedLogCapture capture_;
  LogCapture& log_ = capture_.log();
};

TEST_F(SimDeviceTest, DefaultsToAnAndroidPhoneOnALocalNetwork) {
  const SimDevice device;
  EXPECT_EQ(device.platform(), RuntimePlatform::Android);
  EXPECT_EQ(device.reachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
  EXPECT_EQ(device.app_identifier(), "com.fps.shooter");
  EXPECT_TRUE(device.opened_urls().empty());
  EXPECT_FALSE(device.quit_requested());
  EXPECT_TRUE(log_.lines().empty());
}

TEST_F(SimDeviceTest, SettersChangeWhatTheDeviceReports) {
  SimDevice device("com.example.other");
  // The setters belong to SimDevice; reading through the interface shows that changes made there
  // reach callers who know only Device.
  const Device& seen = device;
  EXPECT_EQ(seen.app_identifier(), "com.example.other");

  device.set_platform(RuntimePlatform::IPhonePlayer);
  device.set_reachability(NetworkReachability::NotReachable);
  device.set_app_identifier("com.example.renamed");
  EXPECT_EQ(seen.platform(), RuntimePlatform::IPhonePlayer);
  EXPECT_EQ(seen.reachability(), NetworkReachability::NotReachable);
  EXPECT_EQ(seen.app_identifier(), "com.example.renamed");

  // Connectivity is asked afresh each time: a change shows at the very next call.
  for (auto state : {NetworkReachability::ReachableViaCarrierDataNetwork,
                     NetworkReachability::ReachableViaLocalAreaNetwork, NetworkReachability::NotReachable}) {
    device.set_reachability(state);
    EXPECT_EQ(seen.reachability(), state);
  }
}

// One package name and whether the lookup should succeed for it.
struct LookupCase {
  std::string name;
  bool found;
};

TEST_F(SimDeviceTest, PackageLookupFindsOnlyInstalledPackages) {
  SimDevice device;
  device.install_package("com.publisher.racer");
  device.install_package("com.publisher.puzzle");
  device.install_package("com.publisher.puzzle");  // twice is once
  device.install_package("com.publisher.gone");
  device.remove_package("com.publisher.gone");
  device.remove_package("com.never.installed");  // harmless

  // Exact matches only. Near misses differ from an installed name by a single change: letter case,
  // a missing last character or a trailing space.
  const std::vector<LookupCase> cases = {
      {"com.publisher.racer", true},
      {"com.publisher.puzzle", true},
      {"com.publisher.gone", false},
      {"com.publisher.Racer", false},   // names are case-sensitive
      {"com.publisher.race", false},    // no prefix matching
      {"com.publisher.racer ", false},  // nor trimming
      {"", false},
      {"com.fps.shooter", true},  // the running app itself is installed
  };
  const Device& seen = device;
  for (const auto& c : cases) {
    // The flags must make no difference: each name gives the same result for all three values.
    for (int flags : {0, 1, 128}) {
      const auto info = seen.get_package_info(c.name, flags);
      // ASSERT stops the test on a mismatch, so value() is read only from a result that is ok and
      // error() only from one that is not.
      ASSERT_EQ(info.ok(), c.found) << "'" << c.name << "' flags " << flags;
      if (c.found) {
        EXPECT_EQ(info.value().package_name, c.name);
      } else {
        // The name is appended as given; for the empty name the message simply ends after the
        // colon and space.
        EXPECT_EQ(info.error(), "package not found: " + c.name);
      }
    }
  }
  EXPECT_TRUE(log_.lines().empty());  // lookups are silent
}

TEST_F(SimDeviceTest, RemovingAfterRepeatedInstallRemovesThePackage) {
  SimDevice device;
  device.install_package("com.publisher.racer");
  device.install_package("com.publisher.racer");
  // Installs are not counted: one removal undoes both, and the package can be installed again
  // afterwards.
  device.remove_package("com.publisher.racer");
  EXPECT_FALSE(device.get_package_info("com.publisher.racer", 0).ok());
  device.install_package("com.publisher.racer");
  EXPECT_TRUE(device.get_package_info("com.publisher.racer", 0).ok());
}

TEST_F(SimDeviceTest, OpenedUrlsAreRecordedInOrderAndLogged) {
  SimDevice device;
  Device& seen = device;
  const std::vector<std::string> urls = {
      "market://details?id=com.fps.shooter",
      "market://search?q=pub:Some Publisher",
      "market://details?id=com.fps.shooter",  // opening again is recorded again
      "",
  };
  for (const auto& url : urls) seen.open_url(url);
  // The list keeps duplicates and the empty url, so four calls give four entries.
  EXPECT_EQ(device.opened_urls(), urls);
  // An empty url is logged like the others, which leaves a line that ends in a space. That space
  // is part of the expected text.
  EXPECT_EQ(log_.lines(), (std::vector<std::string>{
                              "device: open url market://details?id=com.fps.shooter",
                              "device: open url market://search?q=pub:Some Publisher",
                              "device: open url market://details?id=com.fps.shooter",
                              "device: open url ",
                          }));
  // Opening a url, even the app's own store page, must not count as a request to quit.
  EXPECT_FALSE(device.quit_requested());
}

TEST_F(SimDeviceTest, QuitRaisesTheFlagAndLogs) {
  SimDevice device;
  Device& seen = device;
  seen.quit();
  EXPECT_TRUE(device.quit_requested());
  EXPECT_EQ(log_.lines(), (std::vector<std::string>{"device: quit"}));
  // The device keeps answering after a quit request; the host loop decides when to stop.
  EXPECT_EQ(seen.platform(), RuntimePlatform::Android);
  seen.quit();
  EXPECT_TRUE(device.quit_requested());
  // The flag simply stays set, but every call logs, so two quits give two lines.
  EXPECT_EQ(log_.count("device: quit"), 2);
}

}  // namespace
}  // namespace fps
