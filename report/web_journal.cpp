/*
 * A Web that wraps another: get() passes the request on and opens an entry for it, and collect()
 * fills the entry in once the request is done or gone, then stops watching it.
 */
#include "report/web_journal.h"

#include <algorithm>

namespace fps::app {

bool looks_like_image(const std::vector<std::uint8_t>& bytes) {
  static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  static constexpr std::uint8_t kJpeg[] = {0xff, 0xd8, 0xff};
  auto starts_with = [&bytes](const auto& magic) {
    return bytes.size() >= std::size(magic) && std::equal(std::begin(magic), std::end(magic), bytes.begin());
  };
  return starts_with(kPng) || starts_with(kJpeg);
}

std::shared_ptr<WebRequest> WebJournal::get(const std::string& url) {
  std::shared_ptr<WebRequest> request = backend_->get(url);
  WebJournalEntry entry;
  entry.url = url;
  entry.started = clock_;
  entries_.push_back(std::move(entry));
  // An index rather than a pointer, because entries_ may move its elements as it grows.
  open_.emplace_back(entries_.size() - 1, request);
  return request;
}

void WebJournal::collect() {
  std::erase_if(open_, [this](const auto& open) {
    WebJournalEntry& entry = entries_[open.first];
    std::shared_ptr<WebRequest> request = open.second.lock();
    // Its owner let go before a collect() saw it done, so `finished` stays at -1.
    if (!request) {
      entry.dropped = true;
      return true;
    }
    if (!request->is_done()) return false;
    entry.finished = clock_;
    entry.status = request->status_code();
    entry.error = request->error();
    entry.bytes = request->bytes().size();
    entry.image = looks_like_image(request->bytes());
    return true;
  });
}

}  // namespace fps::app
