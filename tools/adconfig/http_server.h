#pragma once
// A small HTTP/1.1 server for `serve`: GET and HEAD only, one request per connection, one
// thread per connection. Every request has a deadline for its head (request line and
// headers), so slow clients cannot hold the server; a response stalls out when the client
// stops reading; bodies are streamed from an open file, never held in memory. The port is
// bound exclusively: a second server on the same port is refused, not given a share.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/result.h"

namespace fps::tool {

struct HttpRequest {
  std::string method;
  std::string path;    // percent-decoded, without the query
  int host_count = 0;  // Host headers sent
  std::string host;    // the first one's value
};

struct HttpResponse {
  int status = 200;
  std::string content_type = "text/plain; charset=utf-8";
  std::string body;  // when file_fd < 0
  int file_fd = -1;  // an open file to stream, owned by the response from here on
  std::uint64_t file_size = 0;
};

struct HttpServerOptions {
  std::chrono::milliseconds head_deadline{10000};   // whole request head, from the connection
  std::chrono::milliseconds stall_deadline{30000};  // no byte of the response taken for this long
  std::size_t max_head_bytes = 16 * 1024;
  int max_connections = 64;  // more at once are answered 503 at once
};

class HttpServer {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;
  using Logger = std::function<void(const HttpRequest&, int status)>;

  explicit HttpServer(HttpServerOptions options = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Listens on 127.0.0.1:`port` (0: a free one). Fails, saying so, when the port is taken.
  Status listen(int port);
  int port() const { return port_; }
  // Serves until stop(); then ends every open connection and returns once all are gone.
  void run(const Handler& handler, const Logger& logger);
  // From any thread: makes run() return.
  void stop();

 private:
  struct Connection;
  void serve_connection(Connection& connection, const Handler& handler, const Logger& logger);
  void reap(bool all);

  HttpServerOptions options_;
  int listen_fd_ = -1;
  int wake_[2] = {-1, -1};  // stop() writes to [1]; run() polls [0]
  int port_ = 0;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Connection>> connections_;
};

}  // namespace fps::tool
