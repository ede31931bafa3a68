#include "sim/ads/sdk_log.h"

#include <array>
#include <cstring>
#include <memory>

#include "platform/log.h"
#include "platform/result.h"

namespace fps {
namespace {

// Built in place: the walks write one of these for every network they pass.
void build_into(std::string& line, AdNetwork network, SdkWhat what, SdkFormat format,
                const std::string_view* placement_id) {
  const char* keyword = network_key(network);
  const char* what_text = sdk_what_name(what);
  const char* format_text = sdk_format_name(format);
  std::size_t size = 4 + std::strlen(keyword) + 1 + std::strlen(what_text) + 1 + std::strlen(format_text);
  if (placement_id != nullptr) size += 1 + (placement_id->empty() ? 2 : placement_id->size());
  line.clear();
  line.reserve(size);
  line += "sdk ";
  line += keyword;
  line += ' ';
  line += what_text;
  line += ' ';
  line += format_text;
  if (placement_id != nullptr) {
    line += ' ';
    if (placement_id->empty()) {
      line += "\"\"";
    } else {
      line += *placement_id;
    }
  }
}

std::string build(AdNetwork network, SdkWhat what, SdkFormat format, const std::string_view* placement_id) {
  std::string line;
  build_into(line, network, what, format, placement_id);
  return line;
}

// A run writes the same few lines over and over (every walk asks the same networks for the
// same placements), so each thread keeps the last line of every network, word and format,
// and writes it again as it stands when the placement id is the same. The log copies the
// text, so a kept line is never handed out.
constexpr std::size_t kWhatCount = static_cast<std::size_t>(SdkWhat::expired) + 1;
constexpr std::size_t kFormatCount = static_cast<std::size_t>(SdkFormat::native) + 1;

struct KeptLine {
  bool built = false;
  std::string placement_id;
  std::string line;
};
using KeptLines = std::array<KeptLine, kAdNetworkCount * kWhatCount * kFormatCount * 2>;

KeptLine& kept_line(AdNetwork network, SdkWhat what, SdkFormat format, bool with_id) {
  thread_local std::unique_ptr<KeptLines> kept;  // made on first use: most threads never log one
  if (!kept) kept = std::make_unique<KeptLines>();
  const auto network_index = static_cast<std::size_t>(network);
  const auto what_index = static_cast<std::size_t>(what);
  const auto format_index = static_cast<std::size_t>(format);
  FPS_ASSERT(network_index < kAdNetworkCount && what_index < kWhatCount && format_index < kFormatCount,
             "unknown SDK log line");
  return (*kept)[((network_index * kWhatCount + what_index) * kFormatCount + format_index) * 2 + (with_id ? 1 : 0)];
}

void write(AdNetwork network, SdkWhat what, SdkFormat format, const std::string_view* placement_id) {
  KeptLine& kept = kept_line(network, what, format, placement_id != nullptr);
  if (!kept.built || (placement_id != nullptr && kept.placement_id != *placement_id)) {
    build_into(kept.line, network, what, format, placement_id);
    if (placement_id != nullptr) kept.placement_id.assign(placement_id->data(), placement_id->size());
    kept.built = true;
  }
  log(kept.line);
}

}  // namespace

const char* sdk_what_name(SdkWhat what) {
  switch (what) {
    case SdkWhat::load: return "load";
    case SdkWhat::show: return "show";
    case SdkWhat::hide: return "hide";
    case SdkWhat::destroy: return "destroy";
    case SdkWhat::loaded: return "loaded";
    case SdkWhat::failed: return "failed";
    case SdkWhat::displayed: return "displayed";
    case SdkWhat::clicked: return "clicked";
    case SdkWhat::closed: return "closed";
    case SdkWhat::rewarded: return "rewarded";
    case SdkWhat::media: return "media";
    case SdkWhat::expired: return "expired";
  }
  FPS_ASSERT(false, "unknown SDK log word");
  return "";
}

const char* sdk_format_name(SdkFormat format) {
  switch (format) {
    case SdkFormat::interstitial: return "interstitial";
    case SdkFormat::video: return "video";
    case SdkFormat::banner: return "banner";
    case SdkFormat::rectangle: return "rectangle";
    case SdkFormat::native: return "native";
  }
  FPS_ASSERT(false, "unknown SDK log format");
  return "";
}

std::string sdk_log_line(AdNetwork network, SdkWhat what, SdkFormat format) {
  return build(network, what, format, nullptr);
}

std::string sdk_log_line(AdNetwork network, SdkWhat what, SdkFormat format, std::string_view placement_id) {
  return build(network, what, format, &placement_id);
}

void sdk_log(AdNetwork network, SdkWhat what, SdkFormat format) { write(network, what, format, nullptr); }

void sdk_log(AdNetwork network, SdkWhat what, SdkFormat format, std::string_view placement_id) {
  write(network, what, format, &placement_id);
}

}  // namespace fps
