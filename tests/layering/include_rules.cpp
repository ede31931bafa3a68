/*
 * Judges one #include line from the including file's path, the name it includes and the bracket
 * style. Files in unchecked folders pass at once. Angle-bracket names go to a table of library
 * prefixes, quoted ones are cut down to their floors and run through a chain of folder rules. Both
 * branches answer with a reason for the refusal, or with nothing when the include may stand. The
 * first rule that matches decides, so the order of the checks is part of the rules.
 */
#include "tests/layering/include_rules.h"

#include <algorithm>
#include <array>
#include <vector>

namespace fps::layering {
namespace {

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The first folder of a path ("mediation" for "mediation/adscaller.cpp"); for app/ and
// tools/ the room below it as well ("app/scenes").
std::string floor_of(std::string_view path) {
  // "app/scenes/menu_scene.cpp" has slashes at 3 and 10 and gives "app/scenes"; a file directly in
  // app/ has no second slash and gives "app".
  const std::size_t slash = path.find('/');
  if (slash == std::string_view::npos) return std::string(path);
  std::string top(path.substr(0, slash));
  if (top == "app") {
    const std::size_t next = path.find('/', slash + 1);
    if (next != std::string_view::npos) return std::string(path.substr(0, next));
  }
  return top;
}

constexpr std::array<std::string_view, 7> kSubsystems = {"game",  "combat",    "arcade",  "adconfig",
                                                         "promo", "mediation", "adapters"};

bool is_subsystem(std::string_view floor) {
  return std::find(kSubsystems.begin(), kSubsystems.end(), floor) != kSubsystems.end();
}

// What each source floor may include of our own folders. Tests, benchmarks and fuzz
// targets wire everything together and are not checked.
std::optional<std::string> folder_violation(const std::string& from, const std::string& to) {
  // Must come first: the refusals below would otherwise also hit a floor's includes of itself,
  // such as tools/ including tools/.
  if (to == from) return std::nullopt;
  if (to == "tests" || to == "bench" || to == "fuzz") return "sources never include tests, benchmarks or fuzz targets";
  if (to == "tools") return "nothing includes the tools";
  if (from == "platform") return "platform/ holds interfaces only and includes nothing but platform/";
  // Settles platform/ for every remaining floor, so the later branches need not list it.
  if (to == "platform") return std::nullopt;
  if (from == "runtime") return "the runtime includes only platform/ and itself";
  if (from == "sim") {
    if (to == "runtime") return std::nullopt;
    return "sim/ builds on the runtime only";
  }
  if (from == "kits") return "kits/ include only platform/";
  if (from == "render") {
    if (to == "runtime" || to == "sim" || to == "kits") return std::nullopt;
    return "the window backend draws the runtime's scenes and names no subsystem";
  }
  if (is_subsystem(from)) {
    // Must precede the general pass between subsystems. Only this direction is refused: adapters/
    // including mediation/ passes on the next line.
    if (from == "mediation" && to == "adapters") return "mediation reaches the networks only through their role slots";
    if (is_subsystem(to)) return std::nullopt;
    return "subsystems include platform/ and each other, never " + to + "/";
  }
  if (from == "report") {
    // A prefix test, since the floor may be "app", "app/scenes" or "app/session".
    if (starts_with(to, "app")) return "the report library names nothing of app/";
    if (to == "render") return "the report library draws nothing";
    return std::nullopt;
  }
  if (from == "app/scenes") {
    if (to == "app/session") return "scenes are built without the session that runs them";
    return std::nullopt;
  }
  return std::nullopt;  // app/ and tools/ wire everything
}

// Where a field library's headers may be included: only in its backend.
struct LibraryHome {
  std::string_view header_prefix;       // "SDL2/", "curl/", "sqlite3.h", ...
  // Compared as plain text: "runtime/physics_bullet" covers both its .h and its .cpp, while an
  // ending slash admits a whole folder.
  std::vector<std::string_view> homes;  // path prefixes allowed to include it
};

const std::vector<LibraryHome>& library_homes() {
  static const std::vector<LibraryHome> homes = {
      {"SDL2/", {"render/"}},
      {"epoxy/", {"render/"}},
      {"btBulletCollisionCommon.h", {"runtime/physics_bullet"}},
      {"BulletCollision/", {"runtime/physics_bullet"}},
      {"LinearMath/", {"runtime/physics_bullet"}},
      {"box2d/", {"runtime/physics_box2d"}},
      {"Recast", {"runtime/navigation_system"}},
      {"Detour", {"runtime/navigation_system"}},
      {"curl/", {"runtime/curl_web"}},
      {"sqlite3.h", {"runtime/sqlite_settings"}},
      {"stb/", {"runtime/stb_image_decoder", "render/png_writer", "tools/sample_images/"}},
      {"httplib.h", {"runtime/testing_loopback_server"}},
      {"libxml/", {"adconfig/document_walk"}},
      {"pugixml.hpp", {"adconfig/", "tools/"}},
      {"openssl/", {"adconfig/"}},
      {"nlohmann/", {"report/", "app/", "tools/"}},
  };
  return homes;
}

std::optional<std::string> library_violation(std::string_view file, std::string_view header) {
  // The first row whose prefix fits decides alone. "SDL2/SDL.h" from app/session/window_driver.cpp
  // meets the "SDL2/" row, whose one home is "render/", and is refused; "vector" fits no row and
  // passes.
  for (const LibraryHome& library : library_homes()) {
    if (!starts_with(header, library.header_prefix)) continue;
    for (std::string_view home : library.homes) {
      if (starts_with(file, home)) return std::nullopt;
    }
    return "<" + std::string(header) + "> belongs to its backend only";
  }
  return std::nullopt;  // the standard library and the system's headers
}

bool is_checked(std::string_view file) {
  return !(starts_with(file, "tests/") || starts_with(file, "bench/") || starts_with(file, "fuzz/"));
}

}  // namespace

std::optional<std::string> include_violation(std::string_view file, std::string_view target, bool angled) {
  if (!is_checked(file)) return std::nullopt;
  if (angled) return library_violation(file, target);
  // Without this, floor_of would return the bare file name as a floor, and stricter folders such
  // as runtime/ would refuse it.
  if (target.find('/') == std::string_view::npos) return std::nullopt;  // a generated header beside the file
  return folder_violation(floor_of(file), floor_of(target));
}

}  // namespace fps::layering
