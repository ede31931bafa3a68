#pragma once
// Which array entry a saved level number selects. The level arrays are scene data and may
// be shorter than the numbers the store can hold: a number past the end uses the last
// entry, a negative number or an empty array selects nothing. Both cases are logged.

#include <cstddef>
#include <optional>
#include <string>

namespace fps {

// The entry for `saved` in arrays of `entries` elements; `key` and `arrays` name the saved
// number and the arrays in the log line.
std::optional<std::size_t> level_entry(const std::string& key, int saved, std::size_t entries,
                                       const std::string& arrays);

}  // namespace fps
