#pragma once
// A configuration object with its local document in the streaming assets folder and the
// account and global documents on a loopback server, for the loader chain and catalogue tests.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "adconfig/reader_xml_controller.h"
#include "adconfig/string_cipher.h"
#include "runtime/testing_loopback_server.h"
#include "sim/testing.h"

namespace fps::testing {

using Attributes = std::map<std::string, std::string>;

inline std::string xml_document(const Attributes& attributes) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Config>\n  <ADDIDs";
  for (const auto& [name, value] : attributes) xml += " " + name + "=\"" + value + "\"";
  return xml + " />\n</Config>\n";
}

inline std::string encrypted(const std::string& text) {
  return StringCipher::Encrypt(text, configuration_pass_phrase()).value();
}

// Counts the ads objects made from the store's template.
class AdsObjectMarker : public Component {
 public:
  static inline ProcessStatic<int> made{0};

 protected:
  void on_created() override {
    ++made.get();
    dont_destroy_on_load(object().ref());
  }
};

class ChainWorld {
 public:
  ChainWorld() = default;
  explicit ChainWorld(TestRuntimeOptions options) : rt(std::move(options)) {}

  // The local document points at the server's account and global documents.
  Attributes local_document() {
    return {{"AO_UR", server.url("/account.txt")}, {"GO_UR", server.url("/global.txt")},
            {"StartApp_ID", "startapp-204"},       {"Flurry_ID", "FLURRYKEY12345678901"},
            {"FbInter_ID", "fb-inter-1"},          {"FbInterN_ID", "fb-inter-2"},
            {"FbInterN2_ID", "fb-inter-3"}};
  }
  void write_local(const Attributes& attributes) {
    Bytes bytes;
    std::string text = encrypted(xml_document(attributes)) + "\n";
    bytes.assign(text.begin(), text.end());
    ASSERT_TRUE(rt->files().write_all_bytes(rt.streaming_path() + "/Data.xml", bytes));
  }
  void serve(const std::string& path, const Attributes& attributes) {
    server.respond(path, 200, encrypted(xml_document(attributes)), "text/plain");
  }
  // Makes the configuration object as the boot object does; the chain starts next frame.
  void make_store() {
    auto config = create_object("ReaderXML");
    store = config->add_component<ReaderXMLController>();
    store->AdsCaller = Template{"AdsCaller", [](SceneObject& root) { root.add_component<AdsObjectMarker>(); }};
  }
  bool run_until_logged(const std::string& line, double seconds = 10) {
    return rt.run_until([&] { return rt.log().contains(line); }, seconds);
  }

  TestRuntime rt;
  LoopbackServer server;
  Ref<ReaderXMLController> store;
};

class ChainTest : public ::testing::Test, public ChainWorld {};

}  // namespace fps::testing
