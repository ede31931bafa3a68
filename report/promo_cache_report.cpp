/*
 * Compares the promotion lists of ReaderXMLController with the session's web journal and the files
 * on disk, and returns totals plus an entry per listed address. Requests are matched to entries by
 * address, and each request is used at most once. Without a controller instance the totals are 0
 * and the entries empty.
 */
#include "report/promo_cache_report.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "adconfig/reader_xml_controller.h"
#include "platform/files.h"
#include "report/report_subject.h"

namespace fps::app {

nlohmann::json promo_cache_section(ReportSubject& session) {
  session.runtime().make_current();
  const ReaderXMLController* store = ReaderXMLController::instance.get().get();
  nlohmann::json entries = nlohmann::json::array();
  int listed = 0, walked = 0, downloads = 0, errors = 0, not_images = 0;
  const std::vector<WebJournalEntry>& requests = session.web_journal().entries();
  std::vector<bool> taken(requests.size(), false);  // an address in both lists is fetched once per list
  if (store != nullptr) {
    const struct {
      const char* list;
      const std::vector<std::string>* links;
      const std::string* key;
      int walked;
    } walks[] = {{"icon", &store->Iconlist, &store->icon_linkKey, store->iterateicon},
                 {"full", &store->FullInst_list, &store->fullinters_linkKey, store->iteratefullinters}};
    for (const auto& walk : walks) {
      listed += static_cast<int>(walk.links->size());
      // The walk position is capped at the list's length: position 7 in a list of 5 counts as 5.
      walked += std::min(walk.walked, static_cast<int>(walk.links->size()));
      for (const std::string& url : *walk.links) {
        nlohmann::json entry = {{"list", walk.list}, {"url", url}, {"downloaded", false}, {"error", nullptr}};
        // Without a package, the entry has neither "file" nor "cached".
        if (auto package = ReaderXMLController::Get_package(url, ".")) {
          const std::string file = *package + *walk.key + ".png";
          entry["file"] = file;
          std::error_code ec;
          // The error_code form returns false when the file cannot be examined, instead of
          // throwing.
          entry["cached"] = std::filesystem::is_regular_file(files().persistent_data_path() + "/" + file, ec);
        }
        for (std::size_t i = 0; i < requests.size(); ++i) {
          const WebJournalEntry& request = requests[i];
          // The first matching entry claims a request, so a repeated address takes the next one in
          // the journal. Requests with a negative finished are passed over.
          if (taken[i] || request.url != url || request.finished < 0) continue;
          taken[i] = true;
          if (request.error.empty()) {
            entry["downloaded"] = true;
            entry["image"] = request.image;
            ++downloads;
            not_images += !request.image;
          } else {
            entry["error"] = request.error;
            ++errors;
          }
          break;  // each walk fetches an entry at most once per run
        }
        entries.push_back(std::move(entry));
      }
    }
  }
  // The max() below keeps hits from going negative: 2 walked and 3 downloaded give 0.
  return {{"listed", listed},
          {"walked", walked},
          {"downloads", downloads},
          {"hits", std::max(0, walked - downloads)},
          {"errors", errors},
          {"not_images", not_images},
          {"entries", std::move(entries)}};
}

}  // namespace fps::app
