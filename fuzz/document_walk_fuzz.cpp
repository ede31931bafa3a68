// Fuzzes the configuration document walk: any text, as any kind of document, must either be
// refused by the parser or be applied without a crash or a sanitizer finding.
// Input: the first byte picks the kind (local, account, global); the rest is the document.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "adconfig/reader_xml_controller.h"
#include "runtime/runtime.h"
#include "sim/sim_device.h"

namespace {

struct Harness {
  Harness() {
    char folder[] = "/tmp/fps-walk-fuzz-XXXXXX";
    fps::RuntimeOptions options;
    options.persistent_data_path = mkdtemp(folder);
    auto device = std::make_shared<fps::SimDevice>();
    device->set_reachability(fps::NetworkReachability::NotReachable);
    options.device = device;
    options.echo_log = false;
    runtime = std::make_unique<fps::Runtime>(std::move(options));
    store = fps::create_object("config")->add_component<fps::ReaderXMLController>();
  }
  std::unique_ptr<fps::Runtime> runtime;
  fps::Ref<fps::ReaderXMLController> store;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness harness;
  if (size == 0) return 0;
  auto& store = *harness.store;
  store.type_xml = static_cast<fps::XMLType>(data[0] % 3);
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (store.load_document(text)) store.apply_document();
  // The lists only ever hold entries that name a package.
  for (const auto& entry : store.Iconlist) {
    if (!fps::ReaderXMLController::Get_package(entry, ".")) __builtin_trap();
  }
  harness.runtime->log_capture().clear();
  return 0;
}
