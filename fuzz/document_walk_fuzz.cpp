// Fuzzes the configuration document walk and the loader chain around it: any text, as any
// kind of document, must either be refused or be applied without a crash or a sanitizer
// finding, through the same steps the game runs.
// Input: the first byte picks the kind (local, account, global; byte % 3) and the way in
// (byte / 3 % 2: 0 parses the text as XML and runs the whole walk with its end-of-document
// step; 1 ships the text encrypted as the local document and reads it through the loader
// chain's file path, as a desktop build does). The rest is the document.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "adconfig/reader_xml_controller.h"
#include "adconfig/string_cipher.h"
#include "platform/files.h"
#include "runtime/runtime.h"
#include "sim/sim_device.h"

namespace {

// One runtime for the whole run, in a folder of its own that goes with it at exit.
struct Harness {
  Harness() {
    char pattern[] = "/tmp/fps-walk-fuzz-XXXXXX";
    folder = mkdtemp(pattern);
    std::filesystem::create_directory(folder / "persistent");
    std::filesystem::create_directory(folder / "streaming");
    fps::RuntimeOptions options;
    options.persistent_data_path = (folder / "persistent").string();
    options.streaming_assets_path = (folder / "streaming").string();
    auto device = std::make_shared<fps::SimDevice>();
    // Offline: the end-of-document step ends the chain instead of fetching addresses.
    device->set_reachability(fps::NetworkReachability::NotReachable);
    device->set_platform(fps::RuntimePlatform::LinuxPlayer);
    options.device = device;
    options.echo_log = false;
    runtime = std::make_unique<fps::Runtime>(std::move(options));
    store = fps::create_object("config")->add_component<fps::ReaderXMLController>();
    store->reset_start_state();
  }
  ~Harness() {
    store = {};
    runtime.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::filesystem::path folder;
  std::unique_ptr<fps::Runtime> runtime;
  fps::Ref<fps::ReaderXMLController> store;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness harness;
  if (size == 0) return 0;
  auto& store = *harness.store;
  store.type_xml = static_cast<fps::XMLType>(data[0] % 3);
  // Each input may make the ads object again: the step that makes it is reached every time.
  store.is_Available_adscallerobj = false;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((data[0] / 3) % 2 == 0) {
    (void)store.Parsing_Xml(text);
  } else {
    const std::string envelope = fps::StringCipher::Encrypt(text, store.encryption_password).value();
    const std::string path = fps::files().streaming_assets_path() + "/Data.xml";
    if (!fps::files().write_all_bytes(path, fps::Bytes(envelope.begin(), envelope.end()))) __builtin_trap();
    store.get_localXmlPath(path);
  }
  // The lists only ever hold entries that name a package.
  for (const auto& entry : store.Iconlist) {
    if (!fps::ReaderXMLController::Get_package(entry, ".")) __builtin_trap();
  }
  harness.runtime->log_capture().clear();
  return 0;
}
