// check: applies a chain of documents to a configuration store, through the same document
// walk the game runs, and reports what each document changed and what the store holds after.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "adconfig/document_text.h"
#include "adconfig/reader_xml_controller.h"
#include "adconfig/store_properties.h"
#include "adconfig/string_cipher.h"
#include "platform/engine.h"
#include "runtime/runtime.h"
#include "sim/sim_device.h"
#include "tools/adconfig/chain_arguments.h"
#include "tools/adconfig/commands.h"
#include "tools/adconfig/document_notes.h"
#include "tools/adconfig/scratch_folder.h"
#include "tools/adconfig/tool_files.h"

namespace fps::tool {
namespace {

using Json = nlohmann::ordered_json;

// Filled by parse(): the options shared with other commands, plus the one that belongs to check
// alone.
struct CheckOptions {
  ChainOptions chain;
  std::vector<std::string> installed;  // packages installed on the simulated phone
};

// Empty items are dropped but spaces are kept: "a,, b" gives "a" and " b".
std::vector<std::string> split_packages(const std::string& list) {
  std::vector<std::string> packages;
  std::stringstream stream(list);
  std::string package;
  while (std::getline(stream, package, ',')) {
    if (!package.empty()) packages.push_back(package);
  }
  return packages;
}

Result<CheckOptions> parse(Arguments& args, const CommonOptions& common) {
  CheckOptions options;
  ChainArguments chain(common);
  while (!args.done()) {
    Result<bool> taken = chain.take(args);
    if (!taken) return Error{taken.error()};
    if (taken.value()) continue;
    if (args.take_option("--installed")) {
      Result<std::string> list = args.take_value("--installed");
      if (!list) return Error{list.error()};
      for (std::string& package : split_packages(list.value())) options.installed.push_back(std::move(package));
    } else {
      return unknown_option(args.peek(), "check");
    }
  }
  Result<ChainOptions> finished = chain.finish("check");
  if (!finished) return Error{finished.error()};
  options.chain = std::move(finished.value());
  return options;
}

// Compact JSON on one line. Bytes that are not valid UTF-8 become replacement characters; with the
// library's default handler they would throw, and a badly encoded document could not be reported.
std::string dumped(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The order table as four order strings, for showing one document's change.
std::vector<std::string> order_strings() {
  // The table is reached through a static member, not through a store object, so a snapshot has to
  // be taken both before and after a document is applied.
  std::vector<std::string> lists(4);
  std::vector<bool> present(4, false);
  for (const AdOrderData& row : ReaderXMLController::adorderhandler->instance.ad_list) {
    // Orders outside 0 to 3 have no list to go into. The order table in the text report still
    // shows such rows.
    if (row.AdOrder < 0 || row.AdOrder > 3) continue;
    std::size_t order = static_cast<std::size_t>(row.AdOrder);
    // Rows of one order are joined in table order: (0, "a"), (2, "c"), (0, "b") gives "a,b" for
    // order 0 and "c" for order 2. The present flag, not the length of the text, decides on the
    // comma, so an empty first name still counts as an item.
    lists[order] += (present[order] ? "," : "") + row.AdOrderName;
    present[order] = true;
  }
  for (std::size_t order = 0; order < lists.size(); ++order) {
    // Real lists are quoted and "(none)" is not, which keeps a missing list apart from one holding
    // a single empty name, shown as "".
    lists[order] = present[order] ? dumped(Json(lists[order])) : std::string("(none)");
  }
  return lists;
}

// Whichever type the variant holds becomes its own JSON type, so numbers and switches stay
// unquoted.
Json json_value(const StoreProperty& property) {
  return std::visit([](const auto& value) { return Json(value); }, property.value);
}

// A value as the text report shows it: JSON notation, so empty and spaced texts stand out.
std::string shown(const StoreProperty& property) {
  // Lists are built by hand to get a space after each comma: ["a", "b"] where dumped() would give
  // ["a","b"]. An empty list comes out as [].
  if (const auto* list = std::get_if<std::vector<std::string>>(&property.value)) {
    std::string out = "[";
    for (std::size_t i = 0; i < list->size(); ++i) out += (i ? ", " : "") + dumped(Json((*list)[i]));
    return out + "]";
  }
  return dumped(json_value(property));
}

// What apply() hands to text_report() for one document. The texts are finished here, because the
// next document changes the store they were read from.
struct AppliedDocument {
  ChainEntry entry;
  std::vector<std::string> notes;
  std::vector<std::string> changes;  // "name: old → new"
};

// For hints only: text that starts like XML, and text made of Base64 alone.
bool looks_like_xml(const std::string& text) {
  // A byte order mark is not whitespace to the search below, so it is removed first.
  std::string_view body = without_byte_order_mark(text);
  std::size_t first = body.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && body[first] == '<';
}
bool looks_like_envelope(const std::string& text) {
  // "<" is not among the allowed characters, so XML never passes. A plain word such as "hello"
  // does, which is harmless because the answer only adds a hint to an error that has already
  // occurred.
  return !text.empty() &&
         text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/= \t\r\n") ==
             std::string::npos;
}

// Loads one document into the store and applies it; the error names the file.
Result<AppliedDocument> apply(ReaderXMLController& store, const ChainEntry& entry,
                              const std::optional<std::string>& pass_phrase) {
  Result<std::string> text = read_file(entry.path, pass_phrase ? InputKind::envelope : InputKind::document);
  if (!text) return Error{text.error()};
  std::string xml = text.value();
  if (pass_phrase) {
    Result<std::string> decrypted = open_envelope(xml, *pass_phrase);
    if (!decrypted) {
      std::string hint = looks_like_xml(xml) ? " (it looks like plain XML: use --plain)" : "";
      return Error{entry.path + ": " + decrypted.error() + hint};
    }
    xml = std::move(decrypted.value());
  }
  Status loaded = store.load_document(xml);
  if (!loaded) {
    std::string hint = !pass_phrase && looks_like_envelope(xml) ? " (it looks encrypted: leave out --plain)" : "";
    return Error{entry.path + ": " + loaded.error() + hint};
  }

  AppliedDocument applied{entry, document_notes(store.xmlObj, entry.kind, store.checkAdmob), {}};
  std::vector<StoreProperty> before = store_properties(store);
  std::vector<std::string> orders_before = order_strings();
  store.type_xml = entry.kind;
  store.apply_document();
  std::vector<StoreProperty> after = store_properties(store);
  std::vector<std::string> orders_after = order_strings();
  for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
    if (before[i].value != after[i].value) {
      applied.changes.push_back(after[i].name + ": " + shown(before[i]) + " \u2192 " + shown(after[i]));
    }
  }
  for (std::size_t order = 0; order < orders_after.size(); ++order) {
    if (orders_before[order] != orders_after[order]) {
      applied.changes.push_back("order list " + std::to_string(order) + ": " + orders_before[order] + " \u2192 " +
                                orders_after[order]);
    }
  }
  return applied;
}

// The Audience Network placements with three tiers of ids, by their store properties.
struct TierRow {
  const char* names[3];
  std::string ReaderXMLController::*ids[3];
};
using S = ReaderXMLController;
const TierRow kTierRows[] = {
    {{"FB_InterId", "FB_2InterId", "FB_3InterId"}, {&S::FB_InterId, &S::FB_2InterId, &S::FB_3InterId}},
    {{"FB_NativeId", "FB_2NativeId", "FB_3NativeId"}, {&S::FB_NativeId, &S::FB_2NativeId, &S::FB_3NativeId}},
    {{"FB_NativeId_Loading", "FB_2NativeId_Loading", "FB_3NativeId_Loading"},
     {&S::FB_NativeId_Loading, &S::FB_2NativeId_Loading, &S::FB_3NativeId_Loading}},
    {{"FB_NativeId_Success", "FB_2NativeId_Success", "FB_3NativeId_Success"},
     {&S::FB_NativeId_Success, &S::FB_2NativeId_Success, &S::FB_3NativeId_Success}},
    {{"FB_NativeId_Fail", "FB_2NativeId_Fail", "FB_3NativeId_Fail"},
     {&S::FB_NativeId_Fail, &S::FB_2NativeId_Fail, &S::FB_3NativeId_Fail}},
    {{"FB_NativeId_Exit", "FB_2NativeId_Exit", "FB_3NativeId_Exit"},
     {&S::FB_NativeId_Exit, &S::FB_2NativeId_Exit, &S::FB_3NativeId_Exit}},
    {{"FB_NativeId_Pause", "FB_2NativeId_Pause", "FB_3NativeId_Pause"},
     {&S::FB_NativeId_Pause, &S::FB_2NativeId_Pause, &S::FB_3NativeId_Pause}},
    {{"FB_BannerNativeId", "FB_2BannerNativeId", "FB_3BannerNativeId"},
     {&S::FB_BannerNativeId, &S::FB_2BannerNativeId, &S::FB_3BannerNativeId}},
};

// One warning per placement whose store holds an empty tier id: the game never asks for an
// empty id, it counts that tier as failed at once.
std::vector<std::string> tier_warnings(const ReaderXMLController& store) {
  std::vector<std::string> warnings;
  for (const TierRow& row : kTierRows) {
    std::string empty;
    for (int tier = 0; tier < 3; ++tier) {
      if ((store.*row.ids[tier]).empty()) empty += (empty.empty() ? "" : ", ") + std::string(row.names[tier]);
    }
    if (!empty.empty()) {
      warnings.push_back("warning: empty tier id " + empty +
                         ": the game counts that tier as failed and never requests it");
    }
  }
  return warnings;
}

std::string text_report(const std::vector<AppliedDocument>& documents, const ReaderXMLController& store) {
  std::string out;
  for (const AppliedDocument& document : documents) {
    out += document.entry.path + " (" + kind_word(document.entry.kind) + " document, type_xml " +
           xml_type_name(document.entry.kind) + "):\n";
    for (const std::string& note : document.notes) out += "  note: " + note + "\n";
    if (document.changes.empty()) out += "  no changes\n";
    for (const std::string& change : document.changes) out += "  " + change + "\n";
    out += "\n";
  }
  out += "Configuration store after " + std::to_string(documents.size()) +
         (documents.size() == 1 ? " document:\n" : " documents:\n");
  for (const StoreProperty& property : store_properties(store)) {
    out += "  " + property.name + " = " + shown(property) + "\n";
  }
  out += "\nAd order table (AdOrder, AdOrderName, AdNumber), in list order:\n";
  const auto& rows = ReaderXMLController::adorderhandler->instance.ad_list;
  if (rows.empty()) out += "  (empty)\n";
  std::size_t width = 0;
  for (const AdOrderData& row : rows) width = std::max(width, dumped(Json(row.AdOrderName)).size());
  for (const AdOrderData& row : rows) {
    std::string name = dumped(Json(row.AdOrderName));
    std::string line = "  " + std::to_string(row.AdOrder) + "  " + name + std::string(width - name.size(), ' ') + "  " +
                       std::to_string(row.AdNumber);
    std::string problem = keyword_problem(row.AdOrder, row.AdOrderName);
    if (!problem.empty()) line += "   <- " + problem;
    out += line + "\n";
  }
  const std::vector<std::string> warnings = tier_warnings(store);
  if (!warnings.empty()) out += "\n";
  for (const std::string& warning : warnings) out += warning + "\n";
  return out;
}

// One JSON object: the properties in declaration order, then the order table with one row
// per line.
std::string json_report(const ReaderXMLController& store) {
  std::string out = "{\n";
  for (const StoreProperty& property : store_properties(store)) {
    out += "  " + dumped(Json(property.name)) + ": " + dumped(json_value(property)) + ",\n";
  }
  out += "  \"adorder\": [";
  const auto& rows = ReaderXMLController::adorderhandler->instance.ad_list;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    out += (i ? ",\n    " : "\n    ") + dumped(Json::array({rows[i].AdOrder, rows[i].AdOrderName, rows[i].AdNumber}));
  }
  out += rows.empty() ? "]\n" : "\n  ]\n";
  return out + "}\n";
}

}  // namespace

Status run_check(Arguments& args, CommonOptions common) {
  Result<CheckOptions> parsed = parse(args, common);
  if (!parsed) return Error{parsed.error()};
  const CheckOptions& options = parsed.value();
  if (options.chain.help) {
    std::fputs(kCheckHelp, stdout);
    return ok_status();
  }
  Result<std::optional<std::string>> pass_phrase = chain_pass_phrase(options.chain);
  if (!pass_phrase) return Error{pass_phrase.error()};

  // A process of the game of its own: a throw-away persistent folder, an Android phone with
  // the given apps installed, and the configuration store on its object. The runtime is
  // never stepped, so the store's start (and with it the loader chain) never runs: only the
  // documents given here are applied, onto the state the start sets before it loads.
  ScratchFolder scratch;
  if (Status made = scratch.create("adconfig-check", {"persistent", "streaming"}); !made) return Error{made.error()};
  auto phone = std::make_shared<SimDevice>();
  for (const std::string& package : options.installed) phone->install_package(package);
  RuntimeOptions runtime_options;
  runtime_options.persistent_data_path = scratch.path("persistent");
  runtime_options.streaming_assets_path = scratch.path("streaming");
  runtime_options.device = phone;
  runtime_options.echo_log = false;
  Runtime runtime(std::move(runtime_options));
  Ref<ReaderXMLController> store = create_object("ConfigurationStore")->add_component<ReaderXMLController>();
  store->reset_start_state();

  std::vector<AppliedDocument> applied;
  for (const ChainEntry& entry : options.chain.documents) {
    Result<AppliedDocument> document = apply(*store, entry, pass_phrase.value());
    if (!document) return Error{document.error()};
    applied.push_back(std::move(document.value()));
  }
  if (options.chain.json) {
    // The JSON on standard output stays one object; the warnings go beside it.
    for (const std::string& warning : tier_warnings(*store)) std::fprintf(stderr, "adconfig: %s\n", warning.c_str());
    return write_stdout(json_report(*store));
  }
  return write_stdout(text_report(applied, *store));
}

}  // namespace fps::tool
