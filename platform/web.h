#pragma once
// Web requests: GET an address (http, https with peer verification, file), completed by
// the frame loop. A routine waits for one with `co_await wait_for(request)`.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fps {

class WebRequest {
 public:
  virtual ~WebRequest() = default;

  virtual const std::string& url() const = 0;
  // True once the transfer has ended, successfully or not. Changes only between frames.
  virtual bool is_done() const = 0;
  // Empty when the request succeeded; otherwise what went wrong (HTTP status of 400 or
  // more, refused connection, connect, stall or whole-transfer time-out, response over the
  // size cap, a response that is no HTTP, a refused redirect (to another scheme, or from
  // https to http), bad address, a file address naming anything but a regular file).
  virtual const std::string& error() const = 0;
  // HTTP status code; 0 when no response arrived (or for file addresses).
  virtual long status_code() const = 0;
  // The response body; empty while not done.
  virtual const std::vector<std::uint8_t>& bytes() const = 0;
  std::string text() const { return std::string(bytes().begin(), bytes().end()); }
};

class Web {
 public:
  virtual ~Web() = default;
  // Starts a GET; the request progresses only as the frame loop polls the backend.
  virtual std::shared_ptr<WebRequest> get(const std::string& url) = 0;
  // Requests started and not done yet (a backend that finishes nothing between frames: 0).
  virtual std::size_t in_flight() const { return 0; }
};

// The running runtime's web requests.
Web& web();

}  // namespace fps
