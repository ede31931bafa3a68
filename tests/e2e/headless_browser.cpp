#include "tests/e2e/headless_browser.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/e2e/child_process.h"

namespace fps::e2e {
namespace {

// The requests of a network log that a page started: the browser's own (updates, accounts)
// carry no origin as their initiator; anything a page asks for names the page's origin
// ("null" for a file).
std::vector<std::string> requests_of_pages(const std::string& net_log) {
  std::vector<std::string> urls;
  const nlohmann::json log = nlohmann::json::parse(net_log, nullptr, false);
  if (log.is_discarded() || !log.contains("constants") || !log.contains("events")) return urls;
  const auto& types = log["constants"]["logEventTypes"];
  if (!types.contains("URL_REQUEST_START_JOB")) return urls;
  const int start_job = types["URL_REQUEST_START_JOB"].get<int>();
  for (const auto& event : log["events"]) {
    if (!event.contains("type") || event["type"] != start_job || !event.contains("params")) continue;
    const auto& params = event["params"];
    const std::string initiator = params.value("initiator", std::string("not an origin"));
    if (initiator == "not an origin") continue;
    urls.push_back(params.value("url", std::string("?")));
  }
  return urls;
}

}  // namespace

std::optional<std::string> HeadlessBrowser::find() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (dir.empty()) continue;
    const std::string candidate = dir + "/chromium";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

std::vector<std::string> HeadlessBrowser::common_arguments(const std::string& profile) const {
  std::vector<std::string> args = {program_, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                                   "--user-data-dir=" + profile,
                                   // Nothing leaves the machine, whatever the browser tries.
                                   "--host-resolver-rules=MAP * ~NOTFOUND",
                                   // It opens only pages the tests wrote; its sandbox refuses
                                   // to run as root and needs user namespaces containers lack.
                                   "--no-sandbox"};
  return args;
}

BrowserRun HeadlessBrowser::open(const std::string& path, const std::string& screenshot, int width, int height) {
  const std::string base = folder_.path() + "/run" + std::to_string(++runs_);
  const std::string url = "file://" + std::filesystem::absolute(path).string();
  BrowserRun result;

  std::vector<std::string> shot = common_arguments(base + "-profile-shot");
  shot.push_back("--screenshot=" + screenshot);
  shot.push_back("--window-size=" + std::to_string(width) + "," + std::to_string(height));
  shot.push_back("--log-net-log=" + base + "-net.json");
  shot.push_back(url);
  result.exit_code = run_child(shot, {{1, "/dev/null"}, {2, base + "-shot.err"}});
  result.stderr_text = read_text(base + "-shot.err");
  result.page_requests = requests_of_pages(read_text(base + "-net.json"));

  std::vector<std::string> dump = common_arguments(base + "-profile-dom");
  dump.push_back("--dump-dom");
  dump.push_back(url);
  const int dumped = run_child(dump, {{1, base + "-dom.html"}, {2, base + "-dom.err"}});
  if (result.exit_code == 0) result.exit_code = dumped;
  result.dom = read_text(base + "-dom.html");
  return result;
}

}  // namespace fps::e2e
