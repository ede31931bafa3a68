#pragma once
// The attributes of an ADDIDs element that the document walk reads, by group: what tools
// need to tell a publisher which attributes count and where.

#include <string_view>
#include <vector>

namespace fps {

enum class AttributeGroup {
  Switch,       // CheckNative..., CheckFull_...: read from local and global documents
  AdmobSwitch,  // CheckAdmb: turns a global document's orders on or off
  IconSwitch,   // CheckAdIcon: house ads
  Id,           // ids, keys, GO_UR, AO_UR, AO_N: local and global documents
  Order,        // the four order strings: local and account; global while checkAdmob is on
  Promotion,    // PakgeA..J, FULAdA..F: every kind
};

struct DocumentAttribute {
  std::string_view name;
  AttributeGroup group;
};

// Every attribute the walk reads, by group (switches, ids, orders, addresses, promotions).
const std::vector<DocumentAttribute>& document_attributes();

}  // namespace fps
