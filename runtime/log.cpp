#include "platform/log.h"

#include <algorithm>
#include <cstdio>

#include "runtime/log_capture.h"

namespace fps {
namespace {
thread_local LogCapture* current_capture = nullptr;
thread_local bool echo_to_stderr = true;
}  // namespace

bool LogCapture::contains(const std::string& line) const {
  return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

int LogCapture::count(const std::string& line) const {
  return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
}

void set_log_capture(LogCapture* capture) { current_capture = capture; }
void set_log_echo(bool echo) { echo_to_stderr = echo; }

void log(std::string_view text) {
  // One line per call: embedded line breaks stay inside the captured line but are
  // shown as "\n" on stderr so the stream stays one event per line.
  if (echo_to_stderr && text.find('\n') == std::string_view::npos) {
    // The common case: written as it is, with no copy.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  } else if (echo_to_stderr) {
    std::string shown;
    shown.reserve(text.size());
    for (char c : text) {
      if (c == '\n') {
        shown += "\\n";
      } else {
        shown += c;
      }
    }
    std::fprintf(stderr, "%s\n", shown.c_str());
  }
  if (current_capture != nullptr) current_capture->add(std::string(text));
}

std::string mask_secret(std::string_view secret) {
  constexpr std::size_t kShownTail = 4;         // characters left visible at the end
  constexpr std::size_t kShownFromLength = 16;  // shorter secrets show nothing of themselves
  if (secret.empty()) return "";
  std::string masked = "****";
  if (secret.size() < kShownFromLength) return masked;
  std::size_t from = secret.size() - kShownTail;
  // Never start inside a UTF-8 sequence: a broken character would show as garbage.
  while (from < secret.size() && (static_cast<unsigned char>(secret[from]) & 0xC0) == 0x80) ++from;
  masked.append(secret.substr(from));
  return masked;
}

}  // namespace fps
