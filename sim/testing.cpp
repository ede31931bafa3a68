/*
 * Makes one SimDevice shared by device_ and the base's options, replacing any device set there.
 */
#include "sim/testing.h"

#include <utility>

namespace fps {
namespace {

TestRuntimeOptions with_device(TestRuntimeOptions options, std::shared_ptr<SimDevice> device) {
  options.device = std::move(device);
  return options;
}

}  // namespace

TestRuntime::TestRuntime(TestRuntimeOptions options) : TestRuntime(std::make_shared<SimDevice>(), std::move(options)) {}

// The base is initialised before device_, so `device` is copied before it is moved from.
TestRuntime::TestRuntime(std::shared_ptr<SimDevice> device, TestRuntimeOptions options)
    : BareTestRuntime(with_device(std::move(options), device)), device_(std::move(device)) {}

}  // namespace fps
