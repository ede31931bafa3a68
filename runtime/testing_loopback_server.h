#pragma once
// LoopbackServer: a small HTTP server on 127.0.0.1, for tests of code that fetches from
// the network. It listens on a free port chosen at construction and serves from threads
// of its own (a test utility; the runtime itself has none). Routes are set and counted
// from the test's thread while requests arrive: every member may be called at any time.
//
// Paths are given with or without the leading "/"; a query ("?x=1") is not part of the
// route, so "/a?x=1" is served and counted as "/a". Unknown paths answer 404. Each
// connection carries one request, so a few worker threads never sit idle on a kept-alive
// connection while others wait.

#include <memory>
#include <string>
#include <string_view>

namespace fps {

// PEM files of a certificate and its private key, for serving https.
struct LoopbackTls {
  std::string certificate_file;
  std::string private_key_file;
};

class LoopbackServer {
 public:
  // Where a stalled route goes quiet.
  enum class StallAt {
    BeforeResponse,  // the request is read, then nothing at all is sent
    BeforeBody,      // status line and headers (with Content-Length) are sent, then nothing
  };

  // Starts listening for http at once; asserts when no port can be had.
  LoopbackServer();
  // The same for https with this certificate; asserts when the files do not load.
  explicit LoopbackServer(const LoopbackTls& tls);
  // Stops as stop() does.
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const;
  // "http://127.0.0.1:PORT/path" ("https://..." when serving https).
  std::string url(std::string_view path) const;

  // Serves `body` with `status` at `path` from now on (replacing whatever was there, a
  // stall included), with a Content-Length.
  void respond(std::string path, int status, std::string body, std::string content_type = "application/octet-stream");
  // Serves `body` with status 200 in chunks and without a Content-Length, so a client
  // cannot know the size before the bytes arrive.
  void respond_chunked(std::string path, std::string body);
  // Serves `body` with status 200 and a Content-Length, one byte at a time with
  // `seconds_between_bytes` before each byte after the first: a body that keeps arriving,
  // too slowly to ever finish in time. Stopping the server ends it early.
  void respond_trickling(std::string path, std::string body, double seconds_between_bytes);
  // Answers `path` with a redirect to `location` (absolute, or a path on this server).
  void redirect(std::string path, std::string location, int status = 302);
  // Makes requests to `path` wait `seconds` at `at` before the route's response goes
  // out (an empty 200 when nothing was set with respond()). A stall ends early when the
  // server stops. BeforeBody applies to a non-empty body set with respond() only.
  void stall(std::string path, double seconds, StallAt at = StallAt::BeforeResponse);
  // Removes the route: `path` answers 404 (or from the served folder) again.
  void drop(std::string path);
  // Requests received for `path` so far, answered or not (a stalled one counts as soon as
  // it has arrived).
  int request_count(std::string_view path) const;
  // Serves the files under `folder` for paths that have no route of their own; ".."
  // never leaves the folder.
  void serve_directory(std::string folder);

  // Stops listening, wakes every stalled request and waits for the server's threads.
  // Idempotent; the route table and the counts can still be read afterwards.
  void stop();

 private:
  struct State;
  void start();
  std::unique_ptr<State> state_;
};

}  // namespace fps
