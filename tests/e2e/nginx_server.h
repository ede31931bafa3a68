#pragma once
// An nginx of the test's own on a free loopback port: its configuration, prefix, pid file,
// logs and temporary folders all in a temporary folder (no root needed), serving one folder.
// Stopped (by its process id) when the object goes.
//
//   NginxServer nginx;
//   if (!nginx.installed()) GTEST_SKIP() << NginxServer::kNotInstalled;
//   ASSERT_TRUE(nginx.start(root)) << nginx.error_log();
//   nginx.url("/global.txt")  ->  "http://127.0.0.1:<port>/global.txt"

#include <sys/types.h>

#include <string>

#include "runtime/testing.h"

namespace fps::e2e {

class NginxServer {
 public:
  static constexpr const char* kNotInstalled =
      "nginx is not installed: the online sessions need it (bash scripts/setup.sh installs nginx-light)";

  NginxServer();
  ~NginxServer();
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  bool installed() const { return !binary_.empty(); }
  // Serves `root` on a free port; `extra` is added inside the server block (locations).
  // False when nginx did not come up (error_log() says why).
  bool start(const std::string& root, const std::string& extra = "");
  // Stops it now (fast shutdown: open connections are closed) and waits for it to end.
  void stop();
  bool running() const { return pid_ > 0; }

  int port() const { return port_; }
  std::string url(const std::string& path) const;
  std::string error_log() const;
  // The request lines of the access log ("GET /global.txt HTTP/1.1 404"), in order.
  std::vector<std::string> requests() const;

  // A port nothing listens on now (bound and released).
  static int free_port();

 private:
  TempFolder folder_;
  std::string binary_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace fps::e2e
