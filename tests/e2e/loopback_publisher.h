#pragma once
// Sessions of the real binary that go online at start-up against a publisher on a loopback
// server: the shipped document (the session's assets/Data.xml) points at the server's
// account and global documents, which each test serves, with any pictures they list.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/testing_loopback_server.h"
#include "tests/adconfig/chain_fixture.h"
#include "tests/e2e/game_process.h"
#include "tests/promo/promo_fixture.h"

namespace fps::e2e {

class LoopbackPublisherTest : public ::testing::Test {
 protected:
  // The shipped document: the addresses of "/account.txt" and "/global.txt" on this server,
  // and `more`.
  void ship_local_document(fps::testing::Attributes more = {}) {
    more["AO_UR"] = server_.url("/account.txt");
    more["GO_UR"] = server_.url("/global.txt");
    const std::string path = assets_dir() + "/Data.xml";
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << fps::testing::encrypted(fps::testing::xml_document(more)) + "\n";
  }
  // `path` answers with the encrypted document of `attributes`.
  void serve_document(const std::string& path, const fps::testing::Attributes& attributes) {
    server_.respond(path, 200, fps::testing::encrypted(fps::testing::xml_document(attributes)), "text/plain");
  }
  // `path` answers with a PNG picture of `width` x `height`.
  void serve_picture(const std::string& path, int width, int height) {
    const std::vector<std::uint8_t> bytes = fps::testing::png_bytes(width, height);
    server_.respond(path, 200, std::string(bytes.begin(), bytes.end()), "image/png");
  }

  std::string assets_dir() const { return runner_.folder() + "/assets"; }
  std::string data_dir() const { return runner_.folder() + "/data"; }
  // Online: the documents and pictures come from the loopback server.
  std::vector<std::string> args() const {
    return {"--assets", assets_dir(), "--data", data_dir(), "--connectivity", "wifi"};
  }

  GameRunner runner_;
  LoopbackServer server_;
};

}  // namespace fps::e2e
