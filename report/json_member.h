#pragma once
// Reading a session report that may lack a part: a missing member, or a value that is not
// an object, reads as null, so a page or summary of a partial report shows what is there.

#include <nlohmann/json.hpp>

namespace fps::app {

inline const nlohmann::json& member(const nlohmann::json& object, const char* key) {
  static const nlohmann::json kNull;
  return object.is_object() && object.contains(key) ? object[key] : kNull;
}

}  // namespace fps::app
