#include "report/chain_report.h"

#include "adconfig/reader_xml_controller.h"
#include "report/report_subject.h"
#include "platform/files.h"

namespace fps::app {
namespace {

constexpr std::string_view kDocumentPrefix = "Configuration document ";

// "<source> could not be read: ...", "<source> could not be opened: ...", "<source>: ..."
// -> the source, or empty when the line is none of these.
std::string error_source(std::string_view rest) {
  for (std::string_view marker : {" could not be read: ", " could not be opened: ", ": "}) {
    const std::size_t at = rest.find(marker);
    if (at != std::string_view::npos) return std::string(rest.substr(0, at));
  }
  return {};
}

nlohmann::json optional_text(const std::map<std::string, std::string>& errors, const std::string& source) {
  const auto it = errors.find(source);
  if (it == errors.end()) return nullptr;
  return it->second;
}

}  // namespace

void ChainWatch::add(double real_seconds, const std::string& line) {
  if (line == "localcomplete") completed_.try_emplace("local", real_seconds);
  if (line == "Accountcomplete") completed_.try_emplace("account", real_seconds);
  if (line == "globalcomplete") completed_.try_emplace("global", real_seconds);
  if (!line.starts_with(kDocumentPrefix)) return;
  const std::string_view rest = std::string_view(line).substr(kDocumentPrefix.size());
  const std::string source = error_source(rest);
  if (!source.empty()) errors_.try_emplace(source, std::string(rest.substr(source.size())));
}

nlohmann::json ChainWatch::section(ReportSubject& session) const {
  session.runtime().make_current();
  const bool online = session.device().reachability() != NetworkReachability::NotReachable;
  const ReaderXMLController* store = ReaderXMLController::instance.get().get();
  nlohmann::json documents = nlohmann::json::array();

  const std::string local = files().streaming_assets_path() + "/Data.xml";
  const bool local_error = errors_.contains(local);
  // Offline the chain logs nothing when the local document is applied: no error is success.
  documents.push_back({{"kind", "local"},
                       {"source", local},
                       {"applied", store != nullptr && !local_error},
                       {"error", optional_text(errors_, local)}});

  const struct {
    const char* kind;
    std::string source;
  } remote[] = {{"account", store ? store->Account_UR : ""}, {"global", store ? store->Game_UR : ""}};
  for (const auto& doc : remote) {
    nlohmann::json entry = {{"kind", doc.kind}, {"source", doc.source}, {"requested", false}};
    for (const WebJournalEntry& request : session.web_journal().entries()) {
      if (doc.source.empty() || request.url != doc.source) continue;
      entry["requested"] = true;
      entry["status"] = request.status;
      entry["bytes"] = request.bytes;
      entry["time"] = request.started;
      break;
    }
    entry["applied"] = completed_.contains(doc.kind);
    entry["error"] = optional_text(errors_, doc.source);
    documents.push_back(std::move(entry));
  }
  return {{"online", online},
          {"complete", store != nullptr && store->is_ParsingDone},
          {"ads_object", store != nullptr && store->is_Available_adscallerobj},
          {"documents", std::move(documents)}};
}

}  // namespace fps::app
