/*
 * Answers requests from a table of canned routes, or from a served folder when no route matches.
 * One thread runs the accept loop and pool workers call State::handle, which copies the route
 * under the mutex and builds the response without holding it, so the test's thread can change the
 * table meanwhile. Delays wait on a shared condition variable, which lets stop() end them early
 * before it joins the accept thread.
 */
#include "runtime/testing_loopback_server.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/result.h"

namespace fps {
namespace {

// Enough workers for several stalled requests at once next to ordinary traffic.
constexpr std::size_t kWorkerThreads = 16;
// Bytes per chunk of a chunked body: several chunks even for small test bodies.
constexpr std::size_t kChunkBytes = 1000;

// handle() tests these fields in a fixed order. A BeforeResponse stall comes first and can precede
// any of the rest; then the first match among redirect, chunked, trickling, BeforeBody stall and
// plain body decides the answer. A chunked route therefore ignores a BeforeBody stall.
struct Route {
  int status = 200;
  std::string body;
  std::string content_type = "application/octet-stream";
  bool chunked = false;
  std::string location;  // non-empty: a redirect
  double stall_seconds = 0;
  double trickle_seconds = 0;  // > 0: the body goes out a byte at a time, this far apart
  LoopbackServer::StallAt stall_at = LoopbackServer::StallAt::BeforeResponse;
};

// "/a?x=1" and "a" name the routes "/a" and "/a".
std::string route_key(std::string_view path) {
  // The query is cut before the slash is added, so "?x=1" and an empty path both become "/". The
  // setters, the counts and handle() share this key, which is what makes different spellings meet
  // in one map entry.
  const std::size_t query = path.find('?');
  if (query != std::string_view::npos) path = path.substr(0, query);
  std::string key;
  if (!path.starts_with('/')) key += '/';
  key += path;
  return key;
}

// The file for `path` under `folder`, or nothing when the path tries to leave it.
std::optional<std::string> file_under(const std::string& folder, const std::string& path) {
  // Only a whole part equal to ".." is refused: "/a/../b" gives nothing, while "/a..b" passes. The
  // path comes from route_key and so starts with "/", which is why plain concatenation is enough
  // to join it to the folder.
  std::stringstream parts(path);
  std::string part;
  while (std::getline(parts, part, '/')) {
    if (part == "..") return std::nullopt;
  }
  return folder + path;
}

// A file that cannot be opened gives nothing, but an empty file gives an empty string, so
// serve_file can tell a 404 from an empty 200.
std::optional<std::string> read_file(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Stays at one address behind the unique_ptr, because the request handler and the accept thread
// hold references to it.
struct LoopbackServer::State {
  std::unique_ptr<httplib::Server> server;
  bool tls = false;
  std::thread thread;
  // Lets the wait in start() finish even when listening ends before is_running() was ever seen
  // true.
  std::atomic<bool> listen_returned{false};
  // Written before the accept thread starts and only read afterwards, so it needs no lock.
  int port = 0;

  mutable std::mutex mutex;      // guards everything below
  std::condition_variable wake;  // signalled when stopping, to end stalls early
  bool stopping = false;
  // Makes a repeated stop() return at once; the stalls watch `stopping` instead.
  bool stopped = false;
  std::map<std::string, Route> routes;
  std::map<std::string, int, std::less<>> counts;
  std::string directory;

  // Waits `seconds` unless the server stops first; true when it stopped.
  bool wait_or_stop(double seconds) {
    // The predicate is tested before sleeping, so a stall that begins after stop() has set the
    // flag ends immediately, and a spurious wake-up does not shorten the wait. The mutex is free
    // during the sleep, so other requests carry on.
    std::unique_lock lock(mutex);
    return wake.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return stopping; });
  }

  void handle(const httplib::Request& request, httplib::Response& response) {
    const std::string key = route_key(request.path);
    std::optional<Route> route;
    std::string folder;
    {
      std::lock_guard lock(mutex);
      // Counted before the lookup and before any stall, so requests without a route count too.
      ++counts[key];
      // Copied so that the lock can end here: wait_or_stop() takes the same mutex and would
      // deadlock otherwise. A route replaced during a stall does not change the answer already
      // under way.
      if (auto it = routes.find(key); it != routes.end()) route = it->second;
      folder = directory;
    }
    if (!route) {
      serve_file(folder, key, response);
      return;
    }
    if (route->stall_seconds > 0 && route->stall_at == StallAt::BeforeResponse) {
      if (wait_or_stop(route->stall_seconds)) {
        response.status = 503;
        return;
      }
    }
    response.status = route->status;
    if (!route->location.empty()) {
      response.set_redirect(route->location, route->status);
      return;
    }
    // The providers below run after this function has returned and `route` is gone, so they share
    // ownership of the body.
    auto body = std::make_shared<const std::string>(std::move(route->body));
    if (route->chunked) {
      response.set_chunked_content_provider(route->content_type, [body](std::size_t offset, httplib::DataSink& sink) {
        // A body of 2500 bytes goes out as 1000, 1000 and 500; the call at offset 2500 then ends
        // the response. An empty body ends on the first call.
        if (offset < body->size()) {
          const std::size_t length = std::min(kChunkBytes, body->size() - offset);
          return sink.write(body->data() + offset, length);
        }
        sink.done();
        return true;
      });
      return;
    }
    if (route->trickle_seconds > 0) {
      const double seconds = route->trickle_seconds;
      response.set_content_provider(body->size(), route->content_type,
                                    [this, body, seconds](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                      // The first byte goes out without a wait, so 5 bytes at 2 s
                                      // apart take 8 s. Returning false makes httplib give up the
                                      // response, and the client gets fewer bytes than
                                      // Content-Length promised.
                                      if (offset > 0 && wait_or_stop(seconds)) return false;
                                      return sink.write(body->data() + offset, 1);
                                    });
      return;
    }
    if (route->stall_seconds > 0 && route->stall_at == StallAt::BeforeBody) {
      // Headers (Content-Length included) go out before the provider is first asked.
      const double seconds = route->stall_seconds;
      // The provider can be called several times for one body. The flag limits the stall to the
      // first call, and sharing it keeps that true if the callable is copied.
      auto waited = std::make_shared<bool>(false);
      response.set_content_provider(
          body->size(), route->content_type,
          [this, body, seconds, waited](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            if (!*waited) {
              *waited = true;
              if (wait_or_stop(seconds)) return false;
            }
            return sink.write(body->data() + offset, std::min(length, body->size() - offset));
          });
      return;
    }
    response.set_content(*body, route->content_type);
  }

  // An empty folder name means that no folder is served. That case, a refused path and an
  // unreadable file all fall through to the same 404.
  void serve_file(const std::string& folder, const std::string& key, httplib::Response& response) {
    if (!folder.empty()) {
      if (auto file = file_under(folder, key)) {
        if (auto content = read_file(*file)) {
          response.status = 200;
          response.set_content(*content, "application/octet-stream");
          return;
        }
      }
    }
    response.status = 404;
    response.set_content("not found", "text/plain");
  }
};

LoopbackServer::LoopbackServer() : state_(std::make_unique<State>()) {
  state_->server = std::make_unique<httplib::Server>();
  start();
}

LoopbackServer::LoopbackServer(const LoopbackTls& tls) : state_(std::make_unique<State>()) {
  // SSLServer derives from Server, so everything after construction treats both alike; the `tls`
  // flag only selects the scheme in url().
  auto server = std::make_unique<httplib::SSLServer>(tls.certificate_file.c_str(), tls.private_key_file.c_str());
  FPS_ASSERT(server->is_valid(), "the loopback server could not load its certificate or key");
  state_->server = std::move(server);
  state_->tls = true;
  start();
}

void LoopbackServer::start() {
  State& state = *state_;
  // httplib takes ownership of the pool and deletes it.
  state.server->new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
  state.server->set_keep_alive_max_count(1);
  // A client that connects and never sends its request cannot hold a worker for long.
  state.server->set_read_timeout(2, 0);
  // One catch-all pattern leaves the routing to handle(), so routes can change while the server
  // runs without touching httplib's own handler table.
  state.server->Get(".*", [&state](const httplib::Request& request, httplib::Response& response) {
    state.handle(request, response);
  });
  // Binding here rather than on the thread makes port() and url() valid as soon as the constructor
  // returns.
  state.port = state.server->bind_to_any_port("127.0.0.1");
  FPS_ASSERT(state.port > 0, "the loopback server found no free port");
  state.thread = std::thread([&state] {
    state.server->listen_after_bind();
    state.listen_returned = true;
  });
  // stop() only works once the accept loop runs: wait for it here, so that stopping
  // right after construction cannot leave the loop running for ever. The socket already
  // listens, so early clients just queue.
  while (!state.server->is_running() && !state.listen_returned) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

LoopbackServer::~LoopbackServer() { stop(); }

int LoopbackServer::port() const { return state_->port; }

std::string LoopbackServer::url(std::string_view path) const {
  std::string full = (state_->tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(state_->port);
  if (!path.starts_with('/')) full += '/';
  full += path;
  return full;
}

void LoopbackServer::respond(std::string path, int status, std::string body, std::string content_type) {
  Route route;
  route.status = status;
  route.body = std::move(body);
  route.content_type = std::move(content_type);
  // The route is complete before the lock is taken, so a request sees either the old one or the
  // new one whole.
  std::lock_guard lock(state_->mutex);
  state_->routes[route_key(path)] = std::move(route);
}

void LoopbackServer::respond_chunked(std::string path, std::string body) {
  Route route;
  route.body = std::move(body);
  route.chunked = true;
  std::lock_guard lock(state_->mutex);
  state_->routes[route_key(path)] = std::move(route);
}

void LoopbackServer::respond_trickling(std::string path, std::string body, double seconds_between_bytes) {
  Route route;
  route.body = std::move(body);
  route.trickle_seconds = seconds_between_bytes;
  std::lock_guard lock(state_->mutex);
  state_->routes[route_key(path)] = std::move(route);
}

void LoopbackServer::redirect(std::string path, std::string location, int status) {
  Route route;
  route.status = status;
  route.location = std::move(location);
  std::lock_guard lock(state_->mutex);
  state_->routes[route_key(path)] = std::move(route);
}

void LoopbackServer::stall(std::string path, double seconds, StallAt at) {
  std::lock_guard lock(state_->mutex);
  // An existing route keeps its body and status and only gains the stall; a new path gets a
  // default Route. Since respond() replaces the whole entry, call it before stall().
  Route& route = state_->routes[route_key(path)];
  route.stall_seconds = seconds;
  route.stall_at = at;
}

// Dropping an unknown path does nothing, and the path's request count is kept.
void LoopbackServer::drop(std::string path) {
  std::lock_guard lock(state_->mutex);
  state_->routes.erase(route_key(path));
}

int LoopbackServer::request_count(std::string_view path) const {
  std::lock_guard lock(state_->mutex);
  // find() rather than operator[], so asking about a path never requested adds no entry.
  auto it = state_->counts.find(route_key(path));
  return it == state_->counts.end() ? 0 : it->second;
}

// Trailing slashes go because the key appended later starts with one: "/srv/www//" becomes
// "/srv/www". A lone "/" stays, and an empty folder turns file serving off.
void LoopbackServer::serve_directory(std::string folder) {
  while (folder.size() > 1 && folder.ends_with('/')) folder.pop_back();
  std::lock_guard lock(state_->mutex);
  state_->directory = std::move(folder);
}

// The flag is set under the mutex so that no stall can miss it between its test and its sleep. The
// mutex must be released before the join: the accept loop waits for its workers, and a stalled
// worker needs the mutex to leave wait_or_stop().
void LoopbackServer::stop() {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->stopped) return;
    state_->stopped = true;
    state_->stopping = true;
  }
  state_->wake.notify_all();
  state_->server->stop();
  if (state_->thread.joinable()) state_->thread.join();
}

}  // namespace fps
