/*
 * Turns a saved level number into a usable array index, or none, logging each fallback.
 */
#include "game/level_entry.h"

#include "platform/log.h"

namespace fps {

std::optional<std::size_t> level_entry(const std::string& key, int saved, std::size_t entries,
                                       const std::string& arrays) {
  const std::string missing = key + " " + std::to_string(saved) + " has no entry in " + arrays;
  // Tested first: a negative would turn huge in the unsigned cast, and entries - 1 would wrap at
  // zero.
  if (saved < 0 || entries == 0) {
    log(missing + "; nothing is used");
    return std::nullopt;
  }
  auto index = static_cast<std::size_t>(saved);
  // With 5 entries, a saved 7 gives 4.
  if (index >= entries) {
    log(missing + "; using the last entry, " + std::to_string(entries - 1));
    return entries - 1;
  }
  return index;
}

}  // namespace fps
