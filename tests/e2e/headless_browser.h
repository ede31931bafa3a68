#pragma once
// Debian's Chromium, headless, for tests of the HTML pages the reports write: a screenshot of
// a page, its DOM as the browser parsed it, and every request the page made, read from the
// browser's network log. Each run has a fresh profile of its own and none of the browser's
// own background traffic it can be told to leave out.

#include <optional>
#include <string>
#include <vector>

#include "runtime/testing.h"

namespace fps::e2e {

struct BrowserRun {
  int exit_code = -1;
  std::string dom;                         // --dump-dom: the page as parsed, after loading
  std::vector<std::string> page_requests;  // requests the page itself started (any scheme)
  std::string stderr_text;
};

class HeadlessBrowser {
 public:
  // Finds "chromium" on PATH; empty when there is none (the tests skip then).
  static std::optional<std::string> find();

  explicit HeadlessBrowser(std::string program) : program_(std::move(program)) {}
  // Loads the page at `path` (a file), writes a screenshot of width x height pixels to
  // `screenshot` (PNG), and reads back its DOM and the requests it made.
  BrowserRun open(const std::string& path, const std::string& screenshot, int width, int height);

 private:
  std::vector<std::string> common_arguments(const std::string& profile) const;

  std::string program_;
  TempFolder folder_;
  int runs_ = 0;
};

}  // namespace fps::e2e
