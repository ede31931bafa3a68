#include "report/chain_report.h"

#include <optional>
#include <string_view>

#include "adconfig/reader_xml_controller.h"
#include "platform/files.h"
#include "report/report_subject.h"

namespace fps::app {
namespace {

constexpr std::string_view kDocumentPrefix = "Configuration document ";

// A document's error line after the prefix: its source and what went wrong.
struct DocumentError {
  std::string source;
  std::string error;  // without the separator: "HTTP 404 Not Found", "could not be read: ..."
};

// "<source> could not be read: ...", "<source> could not be opened: ...", "<source> could not
// be parsed: ...", "<source>: ..." -> source and error; nothing when the line is none of these.
// The first marker ends the source: the error after it may hold any of them.
std::optional<DocumentError> document_error(std::string_view rest) {
  std::size_t at = std::string_view::npos;
  std::string_view found;
  for (std::string_view marker : {" could not be read: ", " could not be opened: ", " could not be parsed: ", ": "}) {
    const std::size_t here = rest.find(marker);
    if (here != std::string_view::npos && here > 0 && here < at) {
      at = here;
      found = marker;
    }
  }
  if (at == std::string_view::npos) return std::nullopt;
  // The words of the marker stay ("could not be read: ..."); a bare ": " goes.
  const std::size_t error_at = found == ": " ? at + found.size() : at + 1;
  return DocumentError{std::string(rest.substr(0, at)), std::string(rest.substr(error_at))};
}

nlohmann::json optional_text(const std::map<std::string, std::string>& errors, const std::string& source) {
  const auto it = errors.find(source);
  if (it == errors.end()) return nullptr;
  return it->second;
}

// An error line's text after the source: ": HTTP 404" reads "HTTP 404".
std::string without_separator(std::string text) {
  if (text.starts_with(": ")) text.erase(0, 2);
  return text;
}

}  // namespace

void ChainWatch::note_frame(bool online) {
  if (!first_frame_online_) first_frame_online_ = online;
}

std::string ChainWatch::requested(const std::string& kind, const std::string& otherwise) const {
  const auto it = requested_.find(kind);
  return it != requested_.end() ? it->second : otherwise;
}

void ChainWatch::add(double real_seconds, const std::string& line) {
  // Each step goes on to the address the store holds at its end line (the next document is
  // parsed in a later frame); a later document may name other addresses, which the store
  // holds by the end.
  const auto note_next = [this](const char* kind, std::string ReaderXMLController::*address) {
    if (const ReaderXMLController* store = ReaderXMLController::instance.get().get()) {
      requested_.try_emplace(kind, store->*address);
    }
  };
  if (line == "localcomplete") {
    completed_.try_emplace("local", real_seconds);
    note_next("account", &ReaderXMLController::Account_UR);
  }
  if (line == "Accountcomplete") {
    completed_.try_emplace("account", real_seconds);
    note_next("global", &ReaderXMLController::Game_UR);
  }
  if (line == "globalcomplete") completed_.try_emplace("global", real_seconds);
  if (!line.starts_with(kDocumentPrefix)) return;
  const std::string_view rest = std::string_view(line).substr(kDocumentPrefix.size());
  if (std::optional<DocumentError> found = document_error(rest)) {
    errors_.try_emplace(std::move(found->source), std::move(found->error));
  }
}

nlohmann::json ChainWatch::section(ReportSubject& session) const {
  session.runtime().make_current();
  const bool online_at_end = session.device().reachability() != NetworkReachability::NotReachable;
  // The chain decides once the shipped document is applied: "localcomplete" means it went on.
  const bool online_at_start = completed_.contains("local") || first_frame_online_.value_or(online_at_end);
  const ReaderXMLController* store = ReaderXMLController::instance.get().get();
  nlohmann::json documents = nlohmann::json::array();

  const std::string local = files().streaming_assets_path() + "/Data.xml";
  const bool local_error = errors_.contains(local);
  // Offline the chain logs nothing when the local document is applied: no error is success.
  const bool local_applied = store != nullptr && !local_error;
  nlohmann::json local_why = nullptr;
  if (local_error) {
    local_why = without_separator(errors_.at(local));
  } else if (store == nullptr) {
    local_why = "no configuration object";
  }
  documents.push_back({{"kind", "local"},
                       {"source", local},
                       {"requested", store != nullptr},
                       {"applied", local_applied},
                       {"error", optional_text(errors_, local)},
                       {"why_not", local_why}});

  const struct {
    const char* kind;
    const char* before;  // the document the chain applies first
    std::string source;
  } remote[] = {{"account", "local", requested("account", store ? store->Account_UR : "")},
                {"global", "account", requested("global", store ? store->Game_UR : "")}};
  bool before_applied = local_applied;
  for (const auto& doc : remote) {
    nlohmann::json entry = {{"kind", doc.kind}, {"source", doc.source}, {"requested", false}};
    const WebJournalEntry* asked = nullptr;
    for (const WebJournalEntry& request : session.web_journal().entries()) {
      if (doc.source.empty() || request.url != doc.source) continue;
      asked = &request;
      entry["requested"] = true;
      entry["status"] = request.status;
      entry["bytes"] = request.bytes;
      entry["time"] = request.started;
      break;
    }
    const bool applied = completed_.contains(doc.kind);
    entry["applied"] = applied;
    entry["error"] = optional_text(errors_, doc.source);
    nlohmann::json why = nullptr;
    if (applied) {
      // applied: nothing to explain
    } else if (errors_.contains(doc.source)) {
      why = without_separator(errors_.at(doc.source));
    } else if (asked != nullptr) {
      why = asked->status > 0 && asked->status != 200 ? nlohmann::json("HTTP " + std::to_string(asked->status))
                                                      : nlohmann::json("no answer by the end of the session");
    } else if (!before_applied) {
      why = std::string("the ") + doc.before + " document was not applied";
    } else if (doc.source.empty()) {
      why = std::string("the ") + doc.before + " document names no address";
    } else {
      why = std::string("offline when the ") + doc.before + " document was applied";
    }
    entry["why_not"] = std::move(why);
    before_applied = applied;
    documents.push_back(std::move(entry));
  }
  return {{"online_at_start", online_at_start},
          {"online_at_end", online_at_end},
          {"complete", store != nullptr && store->is_ParsingDone},
          {"ads_object", store != nullptr && store->is_Available_adscallerobj},
          {"documents", std::move(documents)}};
}

}  // namespace fps::app
