#pragma once
// What the house-ad tests share: a runtime with a configuration store set directly (its
// loader chain never starts), promotion pictures that tell which app they show by their
// width, a loopback server for the downloads, and the carousel and card built as the game's
// scenes build them.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "adconfig/reader_xml_controller.h"
#include "mediation/main_ads_manager_controller.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/scenes.h"
#include "platform/ui.h"
#include "promo/ad_icon_shower.h"
#include "promo/full_screen_inters_controller.h"
#include "runtime/testing_loopback_server.h"
#include "sim/testing.h"

namespace fps::testing {

// A valid PNG of `width` x `height` grey pixels, deflated as stored blocks (no compression).
inline std::vector<std::uint8_t> png_bytes(int width, int height) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  auto put32 = [](std::vector<std::uint8_t>& v, std::uint32_t x) {
    for (int shift = 24; shift >= 0; shift -= 8) v.push_back(static_cast<std::uint8_t>(x >> shift));
  };
  auto crc32 = [](const std::vector<std::uint8_t>& data) {
    std::uint32_t crc = 0xffffffffu;
    for (std::uint8_t byte : data) {
      crc ^= byte;
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
  };
  auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    put32(out, crc32(typed));
  };
  std::vector<std::uint8_t> header;
  put32(header, static_cast<std::uint32_t>(width));
  put32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB
  chunk("IHDR", header);

  std::vector<std::uint8_t> raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < width * 3; ++x) raw.push_back(0x80);
  }
  std::vector<std::uint8_t> z = {0x78, 0x01};
  for (std::size_t at = 0; at < raw.size() || at == 0;) {
    const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
    const bool last = at + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<std::uint8_t>(n & 0xff));
    z.push_back(static_cast<std::uint8_t>(n >> 8));
    z.push_back(static_cast<std::uint8_t>(~n & 0xff));
    z.push_back(static_cast<std::uint8_t>((~n >> 8) & 0xff));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
    if (last) break;
  }
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  put32(z, (b << 16) | a);
  chunk("IDAT", z);
  chunk("IEND", {});
  return out;
}

// The card's scene as the game builds it: the controller on the canvas, the picture object
// with its raw image and button, and the close button beside it.
inline void build_house_card() {
  auto canvas = create_object("FullScrenCanvas");
  canvas->add_component<Canvas>()->sort_order = 100;
  auto card = create_object("FullScreenAd", canvas);
  card->add_component<RectTransform>()->size = Vec2{360, 540};
  card->add_component<RawImage>();
  auto picture = card->add_component<Button>();
  auto controller = canvas->add_component<FullScreen_IntersController>();
  controller->picture = card;
  picture->add_listener([controller] {
    if (controller) controller->on_ClickAdButton();
  });
  auto close = create_object("CloseAd", canvas);
  close->transform.local_position = Vec3{190, 260, 0};
  close->add_component<RectTransform>()->size = Vec2{56, 56};
  close->add_component<Button>()->add_listener([controller] {
    if (controller) controller->on_CloseButton();
  });
}

class PromoTest : public ::testing::Test {
 protected:
  // The apps of the tests; the picture of app i is 10 + i pixels wide.
  static constexpr std::array<const char*, 5> kApps = {"com.promo.alpha", "com.promo.bravo", "com.promo.charlie",
                                                       "com.promo.delta", "com.promo.echo"};
  static int width_of(int app) { return 10 + app; }

  PromoTest() {
    rt->add_scene("menu", [] { create_object("menu"); });
    rt->add_scene(MainAdsManagerController::kHouseAdScene, build_house_card);
    load_scene(0);
    rt.step();
    auto config = create_object("config");
    store = config->add_component<ReaderXMLController>();
    store->set_enabled(false);  // no loader chain: the tests set the values
    store->icon_linkKey = "#icon";
    store->fullinters_linkKey = "%fulladd";
    store->is_ParsingDone = true;
    store->checkAdIcon = true;
  }

  std::string link(int app) const { return server.url(std::string("/") + kApps[app] + ".png"); }
  std::string cache_file(int app, const std::string& key) const {
    return rt.persistent_path() + "/" + kApps[app] + key + ".png";
  }
  void cache(int app, const std::string& key) {
    ASSERT_TRUE(files().write_all_bytes(cache_file(app, key), png_bytes(width_of(app), 8)));
  }
  void serve(int app) {
    auto bytes = png_bytes(width_of(app), 8);
    server.respond(std::string("/") + kApps[app] + ".png", 200, std::string(bytes.begin(), bytes.end()), "image/png");
  }
  int requests_for(int app) const { return server.request_count(std::string("/") + kApps[app] + ".png"); }

  // Which app a raw image shows (by the picture's width): -1 for none or a disabled element.
  static int app_shown(const SceneObject& object) {
    Ref<RawImage> image = object.get_component<RawImage>();
    if (!image || !image->enabled() || !image->texture) return -1;
    for (int app = 0; app < static_cast<int>(kApps.size()); ++app) {
      if (image->texture->width == width_of(app)) return app;
    }
    return -1;
  }
  static int app_of_package(const std::string& package) {
    for (int app = 0; app < static_cast<int>(kApps.size()); ++app) {
      if (package == kApps[app]) return app;
    }
    return -1;
  }

  bool logged_prefix(const std::string& prefix) {
    for (const auto& line : rt.log().lines()) {
      if (line.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }

  // A house card the way the mediation controller opens it.
  Ref<FullScreen_IntersController> open_card() {
    load_scene(MainAdsManagerController::kHouseAdScene, LoadSceneMode::Additive);
    rt.step();
    Ref<SceneObject> canvas = find_object("FullScrenCanvas");
    return canvas ? canvas->get_component<FullScreen_IntersController>() : Ref<FullScreen_IntersController>();
  }

  TestRuntime rt;
  LoopbackServer server;
  Ref<ReaderXMLController> store;
};

}  // namespace fps::testing
