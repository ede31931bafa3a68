// Every #include of the source tree against the floors of the design, and the rules
// themselves against the includes that once crossed them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/layering/include_rules.h"

namespace fps::layering {
namespace {

namespace fs = std::filesystem;

// The folders whose code ships (tests, benchmarks and fuzz targets wire things together).
const std::vector<std::string> kSourceFolders = {"platform",  "runtime",  "sim",    "kits",     "render",
                                                 "game",      "combat",   "arcade", "adconfig", "promo",
                                                 "mediation", "adapters", "report", "app",      "tools"};

std::vector<std::string> tree_violations(const fs::path& root) {
  static const std::regex include_line(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<std::string> found;
  for (const std::string& folder : kSourceFolders) {
    if (!fs::exists(root / folder)) continue;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
      const std::string file = fs::relative(entry.path(), root).generic_string();
      std::ifstream in(entry.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        std::smatch match;
        if (!std::regex_search(line, match, include_line)) continue;
        const bool angled = match[1] == "<";
        if (auto why = include_violation(file, match[2].str(), angled)) {
          found.push_back(file + ":" + std::to_string(number) + ": includes " + match[2].str() + ": " + *why);
        }
      }
    }
  }
  return found;
}

TEST(Layering, NoIncludeOfTheTreeCrossesAFloorTheWrongWay) {
  const std::vector<std::string> violations = tree_violations(FPS_SOURCE_DIR);
  std::string listing;
  for (const std::string& violation : violations) listing += violation + "\n";
  EXPECT_TRUE(violations.empty()) << listing;
}

struct IncludeCase {
  const char* file;
  const char* target;
  bool angled;
  bool allowed;
};

TEST(Layering, RulesTellTheWrongWayFromTheRightWay) {
  const IncludeCase cases[] = {
      // mediation reaches networks through the role slots only
      {"mediation/adscaller.cpp", "adapters/fb_banner_event_handler.h", false, false},
      {"mediation/adscaller.cpp", "mediation/network_roles.h", false, true},
      {"adapters/fb_event_handler.cpp", "mediation/network_roles.h", false, true},
      // the keyword table sits below the backends
      {"sim/ads/ad_exchange.h", "adconfig/network_keywords.h", false, false},
      {"sim/ads/ad_exchange.h", "platform/ads/network_keywords.h", false, true},
      // the runtime's test helpers know no simulated phone
      {"runtime/testing.h", "sim/sim_device.h", false, false},
      {"sim/testing.h", "runtime/testing.h", false, true},
      // subsystems never reach into the engine, the simulation, the kits, the window or the app
      {"game/main_menu.cpp", "runtime/runtime.h", false, false},
      {"combat/enemy.cpp", "kits/fps_player.h", false, false},
      {"promo/carousel.cpp", "render/ui_painter.h", false, false},
      {"adconfig/loader_chain.cpp", "app/session/session.h", false, false},
      {"combat/enemy.cpp", "game/game_manager.h", false, true},
      // platform holds interfaces only
      {"platform/engine.h", "runtime/world.h", false, false},
      // backends name no subsystem
      {"runtime/world.cpp", "game/game_manager.h", false, false},
      {"render/ui_painter.cpp", "mediation/adscaller.h", false, false},
      {"render/ui_painter.cpp", "runtime/ui_tree.h", false, true},
      // the report library stands apart from app/
      {"report/ads_report.cpp", "app/session/session.h", false, false},
      {"tools/adconfig/simulation_page.cpp", "report/html_page.h", false, true},
      {"app/scenes/menu_scene.cpp", "app/session/session.h", false, false},
      {"app/session/session.cpp", "app/scenes/scene_list.h", false, true},
      // a field library's header only in its backend
      {"render/gl_window.cpp", "SDL2/SDL.h", true, true},
      {"app/session/window_driver.cpp", "SDL2/SDL.h", true, false},
      {"runtime/physics_bullet.cpp", "btBulletCollisionCommon.h", true, true},
      {"runtime/world.cpp", "btBulletCollisionCommon.h", true, false},
      {"mediation/adscaller.cpp", "curl/curl.h", true, false},
      {"adconfig/document_walk.cpp", "libxml/parser.h", true, true},
      {"game/main_menu.cpp", "nlohmann/json.hpp", true, false},
      {"game/main_menu.cpp", "vector", true, true},
      // tests and benchmarks wire anything together
      {"tests/runtime/settings_test.cpp", "sqlite3.h", true, true},
      {"bench/game_bench.cpp", "app/session/session.h", false, true},
  };
  for (const IncludeCase& c : cases) {
    EXPECT_EQ(!include_violation(c.file, c.target, c.angled).has_value(), c.allowed)
        << c.file << " includes " << c.target;
  }
}

}  // namespace
}  // namespace fps::layering
