#pragma once
// CurlWeb: the runtime's web requests on one libcurl multi handle, driven by poll() once
// per frame. There are no threads of our own: transfers advance only inside poll(), and a
// request's state (done, error, status, bytes) changes only there, so code on the main
// thread never sees a request change under it.

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/web.h"

namespace fps {

struct WebOptions {
  // Seconds allowed to reach the server (name lookup, TCP and TLS handshakes).
  double connect_timeout_seconds = 30;
  // Seconds without a single byte received before a transfer is given up. libcurl checks
  // this in whole seconds, so the value is rounded up (0.2 behaves as 1).
  double stall_timeout_seconds = 60;
  // Seconds allowed for the whole response, from the moment the request has its connection
  // until the last byte: a body that trickles in (too slowly to count as a stall) ends here.
  double transfer_timeout_seconds = 60;
  // Largest body accepted; a bigger one fails the request (Content-Length is checked as
  // soon as the headers arrive, and bodies without one are cut off while they arrive).
  std::size_t max_response_bytes = std::size_t{16} * 1024 * 1024;
};

class CurlWeb final : public Web {
 public:
  // Every option must be positive (a programming error otherwise).
  explicit CurlWeb(WebOptions options = {});
  // As above, but https servers are checked against the certificates in this PEM file
  // instead of the system's: how a test trusts its own loopback server.
  CurlWeb(WebOptions options, std::string trusted_certificates_file);
  // Requests still in flight are stopped and finish with an error text, so nothing that
  // still holds one waits for ever.
  ~CurlWeb() override;
  CurlWeb(const CurlWeb&) = delete;
  CurlWeb& operator=(const CurlWeb&) = delete;

  // Starts a GET of an http, https (peer and host verified) or file address. Nothing is
  // sent before the next poll(); an address that cannot be fetched at all (bad, another
  // scheme) fails in that poll. A file address is read in that poll by our own reader
  // (read_regular_file): anything but a regular file, such as a folder or a pipe that
  // would block the frame, fails, and so does a file over the response size cap.
  // Redirects are followed for http and https only, never from https to http, at most 10
  // in a row. At most 6 connections per host are open at once; further requests to that
  // host wait for one, and their time-outs start when they get it.
  std::shared_ptr<WebRequest> get(const std::string& url) override;

  // Called once per frame: advances every transfer without blocking, then finishes those
  // that ended. Requests whose owner let go of them are cancelled here.
  void poll();

  // Blocks until a transfer has something for poll() to do (data, a connection, one of
  // libcurl's timers, a whole-transfer time-out) or `max_seconds` have passed; returns at
  // once when nothing is in flight or poll() has work that needs no network. For a caller
  // that must see requests finish before it goes on (the headless lockstep), instead of
  // spinning on poll().
  void wait(double max_seconds);

  // Requests not finished yet, counting those whose owner dropped them until poll()
  // has cancelled them.
  std::size_t in_flight() const override { return transfers_.size() + failed_at_start_.size() + file_reads_.size(); }

 private:
  struct Transfer;
  class Request;

  void finish(Transfer& transfer, int curl_code);
  void end_overdue_transfers();
  void remove(void* easy);

  WebOptions options_;
  std::string trusted_certificates_file_;  // empty: the system's certificates
  void* multi_ = nullptr;                  // CURLM*, kept opaque so users of this header need no curl.h
  std::unordered_map<void*, std::unique_ptr<Transfer>> transfers_;  // by CURL* easy handle
  // Requests that failed while being set up, with their error text; the next poll()
  // finishes them, as a request changes only there.
  std::vector<std::pair<std::weak_ptr<Request>, std::string>> failed_at_start_;
  // File addresses waiting for the next poll(), with the path each names.
  std::vector<std::pair<std::weak_ptr<Request>, std::string>> file_reads_;
};

}  // namespace fps
