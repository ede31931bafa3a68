/*
 * Walks the children of a parsed document's root and turns each setting that would have no effect,
 * or a surprising one, into a line of text. Attribute names are looked up in the table from
 * document_attributes(), and the group found there, together with the document's kind, decides
 * which note applies. The checkAdmob state is carried from one ADDIDs element to the next, because
 * a global document's orders depend on it. keyword_problem() stands apart from this walk and
 * judges a single keyword of an order list.
 */
#include "tools/adconfig/document_notes.h"

#include <algorithm>
#include <optional>

#include "adconfig/document_attributes.h"
#include "platform/ads/network_keywords.h"

namespace fps::tool {
namespace {

using Group = AttributeGroup;

std::optional<Group> group_of(std::string_view name) {
  for (const DocumentAttribute& attribute : document_attributes()) {
    if (name == attribute.name) return attribute.group;
  }
  return std::nullopt;
}

bool has_space_at_an_end(std::string_view text) {
  return !text.empty() && (text.front() == ' ' || text.back() == ' ' || text.front() == '\t' || text.back() == '\t');
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

// The tests for empty text and stray spaces come after the table lookup has failed, so they only
// explain a keyword that selects nothing. Empty text comes back only when the keyword is in the
// table and supports the format of `ad_order`.
std::string keyword_problem(int ad_order, std::string_view keyword) {
  // The mediation stops at the first "null" it looks up: nothing after it in the list runs.
  if (keyword == "null") return "ends the list: later keywords are never tried";
  if (std::optional<NetworkKeyword> known = find_network_keyword(keyword)) {
    if (!known->supports(order_format(ad_order))) {
      return ad_order == 3 ? "has no rewarded video: passed over" : "has no interstitial: passed over";
    }
    return "";
  }
  if (keyword.empty()) return "empty: passed over";
  if (has_space_at_an_end(keyword)) return "spaces count: passed over";
  return "not a network keyword: passed over";
}

std::vector<std::string> document_notes(const pugi::xml_document& document, XMLType kind, bool check_admob) {
  std::vector<std::string> notes;
  pugi::xml_node root = document.document_element();
  int elements = 0;
  for (pugi::xml_node child : root.children()) {
    if (child.type() != pugi::node_element) continue;
    if (std::string_view(child.name()) != "ADDIDs") {
      notes.push_back(std::string("element <") + child.name() + "> is ignored: settings are read from <ADDIDs> only");
      continue;
    }
    ++elements;
    std::string where = "ADDIDs #" + std::to_string(elements) + ": ";
    pugi::xml_attribute admob = child.attribute("CheckAdmb");
    // Read before the attribute loop, so CheckAdmb governs the orders of its own element wherever
    // it stands among the attributes. The value stays in force for later elements: turned off in
    // ADDIDs #1 and absent from #2, it makes the orders of both ignored.
    if (kind == XMLType::Global && admob) check_admob = letter_test(admob.value());
    // A flag rather than a note at once, so an element with several order attributes yields one
    // note after the loop.
    bool orders_ignored = false;
    for (pugi::xml_attribute attribute : child.attributes()) {
      std::string name = attribute.name();
      std::optional<Group> group = group_of(name);
      if (!group) {
        notes.push_back(where + "unknown attribute " + name + " is ignored (names are case-sensitive)");
        continue;
      }
      switch (*group) {
        case Group::Switch:
        case Group::Id:
          if (kind == XMLType::Acount) {
            notes.push_back(where + name + " is ignored: an account document changes no ids or switches");
          }
          break;
        case Group::AdmobSwitch:
          if (kind == XMLType::Acount) {
            notes.push_back(where + name + " is ignored: an account document changes no switches");
          }
          if (kind == XMLType::local) {
            notes.push_back(where + name + " in a local document always turns checkAdmob off");
          }
          break;
        case Group::IconSwitch:
          if (kind == XMLType::local) {
            notes.push_back(where + name + " in a local document always turns checkAdIcon off");
          } else if (!letter_test(attribute.value())) {
            std::string_view value = attribute.value();
            // Reached only when letter_test() refuses the value. In a global document "no" then
            // works as an off switch and gets no note, while "0" has neither letter and gets one.
            bool off = kind == XMLType::Global &&
                       (value.find('n') != std::string_view::npos || value.find('N') != std::string_view::npos);
            if (!off) {
              notes.push_back(where + name + "=" + quoted(value) +
                              " changes nothing: house ads are turned on by a value with a t and, in a "
                              "global document, off by one with an n");
            }
          }
          break;
        case Group::Order:
          if (kind == XMLType::Global && !check_admob) orders_ignored = true;
          break;
        case Group::Promotion: {
          std::string_view value = attribute.value();
          // An empty value passes in silence; only text from which no package can be taken is
          // reported.
          if (!value.empty() && !ReaderXMLController::Get_package(value, ".")) {
            notes.push_back(where + name + "=" + quoted(value) +
                            " names no package (no \"/\" or no \".\" after the last one): it is never listed");
          }
          break;
        }
      }
    }
    if (orders_ignored) {
      notes.push_back(where +
                      "the order attributes are ignored: a global document applies them only while CheckAdmb is on");
    }
  }
  // An empty document ends here too: pugixml gives a null root, which has no children.
  if (elements == 0) notes.push_back("no <ADDIDs> element under the root: the document changes nothing");
  return notes;
}

}  // namespace fps::tool
