#pragma once
// Advice on a configuration document for the publisher who wrote it: things the game reads
// without complaint but that are almost certainly not what was meant (a misspelt attribute,
// an id in an account document, an order string in a global document whose CheckAdmb is
// off, a network keyword that selects nothing). Only advice: the store is changed by the
// real document walk, never by this.

#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "adconfig/reader_xml_controller.h"

namespace fps::tool {

// The notes on `document` applied as `kind`, in document order. `check_admob` is the store's
// checkAdmob before the document (a global document's orders depend on it).
std::vector<std::string> document_notes(const pugi::xml_document& document, XMLType kind, bool check_admob);

// Why the keyword at a position of order list `ad_order` selects no network (for "null": that
// it ends the list), or empty text when it selects one.
std::string keyword_problem(int ad_order, std::string_view keyword);

}  // namespace fps::tool
