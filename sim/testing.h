#pragma once
// A test runtime on the simulated phone: what the tests of everything that runs on a device
// use (the ad networks, the configuration chain, the scenes).
//
//   TestRuntime rt;                     // temporary folders, simulated Android phone
//   rt.device().set_reachability(NetworkReachability::ReachableViaLocalAreaNetwork);
//   rt.step();

#include <memory>

#include "runtime/testing.h"
#include "sim/sim_device.h"

namespace fps {

class TestRuntime : public BareTestRuntime {
 public:
  explicit TestRuntime(TestRuntimeOptions options = {});
  SimDevice& device() { return *device_; }

 private:
  TestRuntime(std::shared_ptr<SimDevice> device, TestRuntimeOptions options);
  std::shared_ptr<SimDevice> device_;
};

}  // namespace fps
