// The document walk: what one configuration document changes in the store, by its kind.

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <libxml/parser.h>

#include "adconfig/attribute_count.h"
#include "adconfig/document_attributes.h"
#include "adconfig/document_text.h"
#include "adconfig/reader_xml_controller.h"
#include "platform/log.h"

namespace fps {
namespace {

using Text = std::string ReaderXMLController::*;
using Switch = bool ReaderXMLController::*;

// Switches a local or global document sets when present (CheckAdmb and CheckAdIcon have
// rules of their own).
constexpr std::array<std::pair<const char*, Switch>, 10> kSwitches{{
    {"CheckNative", &ReaderXMLController::checkNative},
    {"CheckNative_Load", &ReaderXMLController::checkNative_Loading},
    {"CheckNative_Comp", &ReaderXMLController::checkNative_Success},
    {"CheckNative_fail", &ReaderXMLController::checkNative_Fail},
    {"CheckNative_Pause", &ReaderXMLController::checkNative_Pause},
    {"CheckNative_Exit", &ReaderXMLController::checkNative_Exit},
    {"CheckFull_Exit", &ReaderXMLController::checkFull_Exit},
    {"CheckFull_Pause", &ReaderXMLController::checkFull_Pause},
    {"CheckFull_LevelMain", &ReaderXMLController::checkFull_LevelMain},
    {"CheckFull_SFail", &ReaderXMLController::checkFull_SuccessFail},
}};

// Ids and keys a local or global document sets; an absent attribute empties the property.
constexpr std::array<std::pair<const char*, Text>, 39> kIds{{
    {"AdmbBan_ID", &ReaderXMLController::Admobbanner},
    {"AdmbRec_ID", &ReaderXMLController::AdmobRec},
    {"AdmbInter_ID", &ReaderXMLController::AdmobInter},
    {"AdmbVideo_ID", &ReaderXMLController::AdmobVideo},
    {"Unity_ID", &ReaderXMLController::UnityId},
    {"AdcolonyApp_ID", &ReaderXMLController::Adcolony_AppId},
    {"Adcolony_ID", &ReaderXMLController::AdcolonyId},
    {"Adcolony_VideoID", &ReaderXMLController::AdcolonyIdVideo},
    {"CBApp_ID", &ReaderXMLController::CBAppId},
    {"CBSign_ID", &ReaderXMLController::CBSignId},
    {"ApplovinKey_ID", &ReaderXMLController::ApplovinKey},
    {"IrnS_ID", &ReaderXMLController::IronSKey},
    {"FbBaner_ID", &ReaderXMLController::FB_BannerId},
    {"FbInter_ID", &ReaderXMLController::FB_InterId},
    {"FbInterN_ID", &ReaderXMLController::FB_2InterId},
    {"FbInterN2_ID", &ReaderXMLController::FB_3InterId},
    {"FbNative_ID", &ReaderXMLController::FB_NativeId},
    {"FbNativeN_ID", &ReaderXMLController::FB_2NativeId},
    {"FbNativeN2_ID", &ReaderXMLController::FB_3NativeId},
    {"FbNative_ID_Loading", &ReaderXMLController::FB_NativeId_Loading},
    {"FbNativeN_ID_Loading", &ReaderXMLController::FB_2NativeId_Loading},
    {"FbNativeN2_ID_Loading", &ReaderXMLController::FB_3NativeId_Loading},
    {"FbNative_ID_Comp", &ReaderXMLController::FB_NativeId_Success},
    {"FbNativeN_ID_Comp", &ReaderXMLController::FB_2NativeId_Success},
    {"FbNativeN2_ID_Comp", &ReaderXMLController::FB_3NativeId_Success},
    {"FbNative_ID_Fail", &ReaderXMLController::FB_NativeId_Fail},
    {"FbNativeN_ID_Fail", &ReaderXMLController::FB_2NativeId_Fail},
    {"FbNativeN2_ID_Fail", &ReaderXMLController::FB_3NativeId_Fail},
    {"FbNative_ID_Pause", &ReaderXMLController::FB_NativeId_Pause},
    {"FbNativeN_ID_Pause", &ReaderXMLController::FB_2NativeId_Pause},
    {"FbNativeN2_ID_Pause", &ReaderXMLController::FB_3NativeId_Pause},
    {"FbNative_ID_Exit", &ReaderXMLController::FB_NativeId_Exit},
    {"FbNativeN_ID_Exit", &ReaderXMLController::FB_2NativeId_Exit},
    {"FbNativeN2_ID_Exit", &ReaderXMLController::FB_3NativeId_Exit},
    {"Fb_Banr_Native_ID", &ReaderXMLController::FB_BannerNativeId},
    {"Fb_Banr_NativeN_ID", &ReaderXMLController::FB_2BannerNativeId},
    {"Fb_Banr_NativeN2_ID", &ReaderXMLController::FB_3BannerNativeId},
    {"StartApp_ID", &ReaderXMLController::StartAppId},
    {"Flurry_ID", &ReaderXMLController::Flurry_Id},
}};

// The two addresses and the account name, set after the order attributes.
constexpr std::array<std::pair<const char*, Text>, 3> kAddresses{{
    {"GO_UR", &ReaderXMLController::Game_UR},
    {"AO_UR", &ReaderXMLController::Account_UR},
    {"AO_N", &ReaderXMLController::Account_Name},
}};

// A row's index is its order number: 0 start, 1 gameplay, 2 exit, 3 rewarded video.
// apply_order_attributes relies on this, so moving a row would send its order to another list. The
// second text stands in only for an absent attribute: one that is present but empty replaces the
// list with a single empty keyword.
constexpr std::array<std::pair<const char*, const char*>, 4> kOrders{{
    {"Inster_StartAdOrder", "admob,unity,fb,adcolony"},
    {"Inster_GPAdOrder", "fb,unity,admob,adcolony"},
    {"Inster_ExitAdOrder", "unity,fb,adcolony"},
    {"Video_AdOrder", "unity,admob,adcolony,applovin"},
}};

// A document of any kind assigns all of these, so one without "FULAdA" empties Fullscreen_AdA even
// if an earlier document had filled it.
constexpr std::array<std::pair<const char*, Text>, 16> kPromotions{{
    {"FULAdA", &ReaderXMLController::Fullscreen_AdA},
    {"FULAdB", &ReaderXMLController::Fullscreen_AdB},
    {"FULAdC", &ReaderXMLController::Fullscreen_AdC},
    {"FULAdD", &ReaderXMLController::Fullscreen_AdD},
    {"FULAdE", &ReaderXMLController::Fullscreen_AdE},
    {"FULAdF", &ReaderXMLController::Fullscreen_AdF},
    {"PakgeA", &ReaderXMLController::ICON_AdA},
    {"PakgeB", &ReaderXMLController::ICON_AdB},
    {"PakgeC", &ReaderXMLController::ICON_AdC},
    {"PakgeD", &ReaderXMLController::ICON_AdD},
    {"PakgeE", &ReaderXMLController::ICON_AdE},
    {"PakgeF", &ReaderXMLController::ICON_AdF},
    {"PakgeG", &ReaderXMLController::ICON_AdG},
    {"PakgeH", &ReaderXMLController::ICON_AdH},
    {"PakgeI", &ReaderXMLController::ICON_AdI},
    {"PakgeJ", &ReaderXMLController::ICON_AdJ},
}};

// The attribute's value as the parser gives it, or empty text when it is absent.
std::string value_or_empty(const pugi::xml_node& node, const char* name) {
  // An absent attribute and one present with an empty value give the same result; callers that
  // must tell them apart test the attribute themselves.
  pugi::xml_attribute attribute = node.attribute(name);
  return attribute ? std::string(attribute.value()) : std::string();
}

// libxml2 refuses some well-formed documents to protect itself; such a refusal names the
// limit rather than calling the document malformed. Its messages are the only sign (these
// limits share the code of internal errors), so they are matched by their words.
std::optional<std::string> reader_limit(const xmlError& error) {
  const std::string_view message = error.message != nullptr ? error.message : "";
  if (message.find("Excessive depth") != std::string_view::npos) {
    return "its elements nest deeper than 256 levels";
  }
  if (message.find("Huge input lookup") != std::string_view::npos ||
      (message.find("too long") != std::string_view::npos &&
       message.find("XML_PARSE_HUGE") != std::string_view::npos)) {
    return "it holds a value or a text of 10 MB or more";
  }
  if (message.find("XML_PARSE_HUGE") != std::string_view::npos) return "it is larger than the XML reader handles";
  return std::nullopt;
}

// What the reader made of a document: its error, or a refusal of a document type
// declaration. Frees the tree.
Status reader_verdict(xmlParserCtxt& context, xmlDocPtr parsed) {
  if (parsed == nullptr) {
    std::string reason = "unknown error";
    const xmlError* error = xmlCtxtGetLastError(&context);
    if (error != nullptr) {
      if (std::optional<std::string> limit = reader_limit(*error)) {
        return Error{"configuration document is refused: " + *limit + ", more than the XML reader accepts (line " +
                     std::to_string(error->line) + ")"};
      }
    }
    if (error != nullptr && error->message != nullptr) {
      reason = error->message;
      while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
      reason += " (line " + std::to_string(error->line) + ")";
    }
    return Error{"configuration document is not well-formed XML: " + reason};
  }
  bool has_doctype = parsed->intSubset != nullptr;
  xmlFreeDoc(parsed);
  if (has_doctype) return Error{"configuration document is not accepted: it has a document type declaration"};
  return ok_status();
}

// XML_PARSE_NODICT keeps the tree's names out of the context's dictionary: a document that
// shares the dictionary takes libxml2's one process-wide lock when it is made and freed,
// and threads that check many short documents (the population simulation) then queue on it.
constexpr int kReaderOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NODICT;

// A parser context kept per thread and reset by each read, for the same reason: making and
// freeing a context also takes that lock. Its dictionary still collects every name read, so
// a context that has gathered many is replaced.
struct ReaderContext {
  struct Free {
    void operator()(xmlParserCtxtPtr context) const { xmlFreeParserCtxt(context); }
  };
  static constexpr int kMaxNames = 4096;
  std::unique_ptr<xmlParserCtxt, Free> context{xmlNewParserCtxt()};

  void renew_if_grown() {
    if (context && xmlDictSize(context->dict) > kMaxNames) context.reset(xmlNewParserCtxt());
  }

  // The verdicts on the last few short texts read: a simulation checks the same documents
  // for every player it plays, and the strict read is the dearest step of a document.
  struct Verdict {
    std::string text;
    Status status;
  };
  static constexpr std::size_t kRemembered = 4;
  static constexpr std::size_t kMaxRememberedBytes = 64 * 1024;
  std::vector<Verdict> verdicts;
  std::size_t next_slot = 0;

  const Status* known_verdict(std::string_view text) const {
    for (const Verdict& verdict : verdicts) {
      if (verdict.text == text) return &verdict.status;
    }
    return nullptr;
  }
  void remember(std::string_view text, const Status& status) {
    if (text.size() > kMaxRememberedBytes) return;
    if (verdicts.size() < kRemembered) {
      verdicts.push_back({std::string(text), status});
    } else {
      verdicts[next_slot] = {std::string(text), status};
      next_slot = (next_slot + 1) % kRemembered;
    }
  }
};

ReaderContext& thread_reader() {
  thread_local ReaderContext reader;
  return reader;
}

// pugixml is forgiving (a bare "&", a repeated attribute, two root elements all pass), so a
// strict parser decides first whether the text is well-formed XML at all. Document type
// declarations are refused: the documents have no use for them, and their entities could
// only cause trouble.
Status check_well_formed(std::string_view text) {
  static_assert(kMaxDocumentBytes <= static_cast<std::size_t>(INT_MAX), "libxml2 takes an int length");
  if (text.size() > kMaxDocumentBytes) return too_large("configuration document");
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    return Error{"configuration document is not well-formed XML: it is empty"};
  }
  ReaderContext& reader = thread_reader();
  if (const Status* known = reader.known_verdict(text)) return *known;
  // Before the reader: its duplicate check is quadratic in an element's attributes.
  if (Status counted = check_attribute_count(text); !counted) return counted;
  if (!reader.context) reader.context.reset(xmlNewParserCtxt());  // a renewal that found no memory
  if (!reader.context) return Error{"configuration document could not be read: the XML reader is out of memory"};
  xmlDocPtr parsed = xmlCtxtReadMemory(reader.context.get(), text.data(), static_cast<int>(text.size()), nullptr,
                                       "UTF-8", kReaderOptions);
  Status verdict = reader_verdict(*reader.context, parsed);
  reader.renew_if_grown();
  reader.remember(text, verdict);
  return verdict;
}

// Refuses a document whose ADDIDs elements carry an order list longer than any ad order:
// the mediation walks a list position by position.
Status check_order_lengths(const pugi::xml_document& parsed) {
  for (pugi::xml_node ids : parsed.document_element().children("ADDIDs")) {
    for (const auto& [name, fallback] : kOrders) {
      const std::string_view value = ids.attribute(name).value();
      const std::size_t entries = 1 + static_cast<std::size_t>(std::count(value.begin(), value.end(), ','));
      if (entries > kMaxOrderEntries) {
        return Error{"configuration document is refused: its " + std::string(name) + " lists " +
                     std::to_string(entries) + " networks, more than " + std::to_string(kMaxOrderEntries)};
      }
    }
  }
  return ok_status();
}

bool contains_any(std::string_view value, char a, char b) {
  return value.find(a) != std::string_view::npos || value.find(b) != std::string_view::npos;
}

}  // namespace

// One letter anywhere decides: "true", "T" and even "not" are on, while "1", "yes" and empty text
// are off.
bool letter_test(std::string_view value) { return contains_any(value, 't', 'T'); }

// Built from the same tables the walk applies, so a new table row shows up here by itself.
// CheckAdmb and CheckAdIcon have no table and are listed by hand, as any other attribute handled
// outside the tables would have to be.
const std::vector<DocumentAttribute>& document_attributes() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The names are views of string literals, which live as long.
  static const std::vector<DocumentAttribute> all = [] {
    std::vector<DocumentAttribute> list{{"CheckAdmb", AttributeGroup::AdmobSwitch}};
    for (const auto& [name, property] : kSwitches) list.push_back({name, AttributeGroup::Switch});
    for (const auto& [name, property] : kIds) list.push_back({name, AttributeGroup::Id});
    for (const auto& [name, fallback] : kOrders) list.push_back({name, AttributeGroup::Order});
    for (const auto& [name, property] : kAddresses) list.push_back({name, AttributeGroup::Id});
    for (const auto& [name, property] : kPromotions) list.push_back({name, AttributeGroup::Promotion});
    list.push_back({"CheckAdIcon", AttributeGroup::IconSwitch});
    return list;
  }();
  return all;
}

void ReaderXMLController::add_adorderHandler(int ad_order, std::string_view order) {
  adorderhandler->rebuild(ad_order, order);
}

Status ReaderXMLController::Parsing_Xml(const std::string& xmldata) {
  Status loaded = load_document(xmldata);
  if (!loaded) {
    // Named like the chain's other failures, so the log says which document it was.
    log(xmlpath.empty() ? loaded.error()
                        : "Configuration document " + xmlpath + " could not be parsed: " + loaded.error());
    return loaded;
  }
  getAdValues();
  return ok_status();
}

Status ReaderXMLController::load_document(const std::string& xmldata) {
  const std::string_view text = without_byte_order_mark(xmldata);
  if (Status strict = check_well_formed(text); !strict) return strict;
  pugi::xml_document parsed;
  // Attribute values come back with entities resolved and nothing trimmed.
  pugi::xml_parse_result result =
      parsed.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!result) {
    std::string error = std::string("configuration document is not well-formed XML: ") + result.description() +
                        " at offset " + std::to_string(result.offset);
    return Error{error};
  }
  if (Status orders = check_order_lengths(parsed); !orders) return orders;
  xmlObj.reset(parsed);
  return ok_status();
}

// Works on whatever xmlObj holds and on type_xml as it is now, so the kind must be set to match
// the document before this call. If nothing was loaded, the walk finds no elements and
// parsing_done still runs.
void ReaderXMLController::getAdValues() {
  apply_document();
  parsing_done();
}

// Replaces all four lists. An element with only Video_AdOrder="unity" leaves list 3 with that one
// keyword and puts lists 0 to 2 back to their defaults, whatever they held before.
void ReaderXMLController::apply_order_attributes(const pugi::xml_node& ids) {
  for (std::size_t order = 0; order < kOrders.size(); ++order) {
    pugi::xml_attribute attribute = ids.attribute(kOrders[order].first);
    add_adorderHandler(static_cast<int>(order), attribute ? attribute.value() : kOrders[order].second);
  }
}

void ReaderXMLController::apply_document() {
  pugi::xml_node root = xmlObj.document_element();
  for (pugi::xml_node ids : root.children("ADDIDs")) {
    bool local = type_xml == XMLType::local;
    bool global = type_xml == XMLType::Global;
    if (local || global) {
      if (pugi::xml_attribute admob = ids.attribute("CheckAdmb")) {
        checkAdmob = global && letter_test(admob.value());
      }
      for (const auto& [name, property] : kSwitches) {
        if (pugi::xml_attribute attribute = ids.attribute(name)) this->*property = letter_test(attribute.value());
      }
      for (const auto& [name, property] : kIds) this->*property = value_or_empty(ids, name);
      if (global && checkAdmob) apply_order_attributes(ids);
      for (const auto& [name, property] : kAddresses) this->*property = value_or_empty(ids, name);
    }
    if (local || type_xml == XMLType::Acount) apply_order_attributes(ids);
    for (const auto& [name, property] : kPromotions) this->*property = value_or_empty(ids, name);
    if (pugi::xml_attribute icon = ids.attribute("CheckAdIcon")) {
      std::string_view value = icon.value();
      if (local) {
        checkAdIcon = false;
      } else if (letter_test(value)) {
        checkAdIcon = true;
        add_icon_inList();
      } else if (global && contains_any(value, 'n', 'N')) {
        Iconlist.clear();
        checkAdIcon = false;
      }
    }
  }
  ++documents_applied;
}

}  // namespace fps
