#pragma once
// The configuration store's properties by name, for tools and reports that show what a
// document changed. The pass phrase is left out: it is a secret of the build.

#include <string>
#include <variant>
#include <vector>

#include "adconfig/reader_xml_controller.h"

namespace fps {

struct StoreProperty {
  std::string name;  // the property's own name, e.g. "FB_InterId"
  std::variant<bool, int, std::string, std::vector<std::string>> value;

  friend bool operator==(const StoreProperty&, const StoreProperty&) = default;
};

// Every property of the store in declaration order, with its current value.
std::vector<StoreProperty> store_properties(const ReaderXMLController& store);

// The name of a document kind as the store spells it: "local", "Acount", "Global".
const char* xml_type_name(XMLType kind);

}  // namespace fps
