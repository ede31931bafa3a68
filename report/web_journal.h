#pragma once
// Every web request of a session, for the report: the address, when it started and ended on
// the runtime's clock, the HTTP status, the error text and the size of the body. A Web that
// passes each request on to the real backend and looks at it again after every frame.
//
// Only weak references are kept, so a request its owner lets go of is still cancelled by the
// backend as before; such a request is listed as "dropped".

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/web.h"

namespace fps::app {

struct WebJournalEntry {
  std::string url;
  double started = 0;    // real clock of the frame that asked
  double finished = -1;  // real clock of the frame after which it was done; -1: not done
  long status = 0;       // HTTP status; 0: no response (or a file address)
  std::string error;     // empty when it succeeded
  std::size_t bytes = 0;
  bool image = false;    // the body starts as a PNG or JPEG file does
  bool dropped = false;  // its owner let go of it before it was done
};

class WebJournal final : public Web {
 public:
  explicit WebJournal(std::shared_ptr<Web> backend) : backend_(std::move(backend)) {}

  std::shared_ptr<WebRequest> get(const std::string& url) override;
  std::size_t in_flight() const override { return backend_->in_flight(); }

  // The real clock now (stamped on requests started from here on).
  void set_clock(double real_seconds) { clock_ = real_seconds; }
  // Notes the requests that are done by now (called after every frame).
  void collect();

  const std::vector<WebJournalEntry>& entries() const { return entries_; }

 private:
  std::shared_ptr<Web> backend_;
  std::vector<WebJournalEntry> entries_;
  std::vector<std::pair<std::size_t, std::weak_ptr<WebRequest>>> open_;  // index in entries_
  double clock_ = 0;
};

// True when `bytes` start with the PNG signature or the JPEG start-of-image marker.
bool looks_like_image(const std::vector<std::uint8_t>& bytes);

}  // namespace fps::app
