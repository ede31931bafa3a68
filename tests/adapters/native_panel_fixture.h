#pragma once
// What the native panel tests share: the adapter fixture's store (with three tiers of ids
// for every screen and for the strip), panels laid out under a canvas with every part, and
// readers for the native requests and the AdMob rectangle. Panels are built inactive and
// switched on by the test, so their fields are in place before their first enable.

#include <string>
#include <vector>

#include "adapter_fixture.h"
#include "adapters/native_ad_panel.h"
#include "adapters/native_banner_panel.h"
#include "platform/ads/audience_network_native.h"
#include "platform/scenes.h"
#include "platform/ui.h"
#include "sim/ads/audience_network_native.h"

namespace fps {

// The background while no ad shows, and while one does: white, alpha 0 or 100 of 255.
inline constexpr Color kClear{1, 1, 1, 0};
inline constexpr Color kFaint{1, 1, 1, 100.0f / 255.0f};

class NativePanelTest : public AdapterTest {
 protected:
  NativePanelTest() {
    native_ad_settings().media_delay = 0;
    // Every id names its screen and tier: "pause-2" is the pause screen's second tier.
    store->FB_NativeId = "main-1", store->FB_2NativeId = "main-2", store->FB_3NativeId = "main-3";
    store->FB_NativeId_Loading = "loading-1", store->FB_2NativeId_Loading = "loading-2";
    store->FB_3NativeId_Loading = "loading-3";
    store->FB_NativeId_Pause = "pause-1", store->FB_2NativeId_Pause = "pause-2", store->FB_3NativeId_Pause = "pause-3";
    store->FB_NativeId_Success = "success-1", store->FB_2NativeId_Success = "success-2";
    store->FB_3NativeId_Success = "success-3";
    store->FB_NativeId_Fail = "fail-1", store->FB_2NativeId_Fail = "fail-2", store->FB_3NativeId_Fail = "fail-3";
    store->FB_NativeId_Exit = "exit-1", store->FB_2NativeId_Exit = "exit-2", store->FB_3NativeId_Exit = "exit-3";
    store->FB_BannerNativeId = "strip-1", store->FB_2BannerNativeId = "strip-2";
    store->FB_3BannerNativeId = "strip-3";
    store->documents_applied = 1;  // the ids above stand for an applied document
    canvas = create_object("canvas");
    canvas->add_component<Canvas>();
    keep(canvas);
  }

  // Keeps a fixture object across the scene loads of a test.
  static void keep(const Ref<SceneObject>& object) { dont_destroy_on_load(object); }

  // Registers "menu" (build index 0) and "other" (1) and loads `index`, keeping the fixture.
  void enter_scene(int index) {
    rt->add_scene("menu", [] {});
    rt->add_scene("other", [] {});
    keep(store->object().ref());
    keep(admob->object().ref());
    keep(manager->object().ref());
    load_scene(index);
    rt.step();
  }

  static Ref<SceneObject> widget(const Ref<SceneObject>& parent, const std::string& name, Vec2 at, Vec2 size) {
    auto object = create_object(name, parent);
    auto rect = object->add_component<RectTransform>();
    rect->size = size;
    object->transform.local_position = {at.x, at.y, 0};
    return object;
  }
  static Ref<Text> text(const Ref<SceneObject>& parent, const std::string& name, Vec2 at) {
    return widget(parent, name, at, {300, 40})->add_component<Text>();
  }
  static Ref<Button> button(const Ref<SceneObject>& parent, const std::string& name, Vec2 at) {
    auto object = widget(parent, name, at, {200, 60});
    auto b = object->add_component<Button>();
    b->label = text(object, name + "Text", {0, 0});
    return b;
  }

  // A full panel for `place`, centred on the screen (600 x 400), built inactive. The two
  // fallback objects are siblings of the panel, as a screen's other objects would be.
  Ref<AdsFBNativeADs> make_panel(NAd_Placement place, bool with_adicon = true, bool with_native_baner = true) {
    auto root = widget(canvas, "NativePanel", {0, 0}, {600, 400});
    root->set_active(false);
    root->add_component<Image>();
    auto panel = root->add_component<AdsFBNativeADs>();
    panel->nAd_Place = place;
    panel->advertiserName = text(root, "AdTitle", {0, 170});
    panel->socialContext = text(root, "AdSocial", {0, 130});
    panel->body = text(root, "AdBody", {0, -110});
    panel->sponsored = text(root, "AdSponsored", {200, 170});
    panel->mediaView = widget(root, "AdMedia", {0, 20}, {320, 180});
    panel->mediaView->add_component<audience_network::MediaView>();
    panel->iconImage = widget(root, "AdIcon", {-250, 170}, {64, 64});
    panel->iconImage->add_component<audience_network::AdIconView>();
    panel->callToActionButton = button(root, "AdCallToAction", {0, -165});
    panel->adChoices = widget(root, "AdChoices", {280, 190}, {40, 20})->add_component<audience_network::AdChoices>();
    if (with_adicon) panel->Adicon = hidden(widget(canvas, "Adicon", {-500, 0}, {100, 100}));
    if (with_native_baner) panel->NativeBaner = hidden(widget(canvas, "NativeBaner", {0, -300}, {600, 80}));
    return panel;
  }

  // A native banner strip (600 x 80 at the bottom of the screen), built inactive.
  Ref<AdsFBNativeBanner> make_strip() {
    auto root = widget(canvas, "NativeStrip", {0, -300}, {600, 80});
    root->set_active(false);
    root->add_component<Image>();
    auto strip = root->add_component<AdsFBNativeBanner>();
    strip->advertiserName = text(root, "StripTitle", {-100, 15});
    strip->sponsored = text(root, "StripSponsored", {-100, -20});
    strip->iconImage = widget(root, "StripIcon", {-260, 0}, {64, 64});
    strip->iconImage->add_component<audience_network::AdIconView>();
    strip->callToActionButton = button(root, "StripCallToAction", {200, 0});
    strip->adChoices = widget(root, "StripChoices", {280, 30}, {40, 20})->add_component<audience_network::AdChoices>();
    return strip;
  }

  static Ref<SceneObject> hidden(const Ref<SceneObject>& object) {
    object->set_active(false);
    return object;
  }

  // Placement ids of the native requests so far, in order.
  static std::vector<std::string> native_requests() {
    std::vector<std::string> ids;
    for (const auto& r : ad_exchange().requests()) {
      if (r.kind == AdKind::Native) ids.push_back(r.placement_id);
    }
    return ids;
  }
  // The next `n` native requests fail with the network's "No fill".
  static void fail_next(int n) {
    std::vector<SimAdExchange::Outcome> outcomes(static_cast<std::size_t>(n), SimAdExchange::Outcome::fail("No fill"));
    ad_exchange().script(AdNetwork::AudienceNetwork, std::move(outcomes));
  }

  // Loads the AdMob rectangle (it arrives hidden).
  void load_rectangle() {
    admob->request_admob_mediumrectangle();
    rt.step();
    ASSERT_TRUE(admob->checkisrectangle);
  }
  static bool rectangle_visible() {
    const auto& view = Adscaller::bannerRec.get();
    return view && view->visible();
  }
  static int rectangle_requests() {
    int n = 0;
    for (const auto& r : ad_exchange().requests()) n += r.network == AdNetwork::AdMob && r.kind == AdKind::Banner;
    return n;
  }

  // Whether each part of the panel is shown.
  static bool parts_shown(const AdsFBNativeADs& panel) {
    return panel.advertiserName->object().active_self() && panel.socialContext->object().active_self() &&
           panel.body->object().active_self() && panel.mediaView->active_self() && panel.iconImage->active_self() &&
           panel.callToActionButton->object().active_self();
  }
  static bool parts_hidden(const AdsFBNativeADs& panel) {
    return !panel.advertiserName->object().active_self() && !panel.socialContext->object().active_self() &&
           !panel.body->object().active_self() && !panel.mediaView->active_self() && !panel.iconImage->active_self() &&
           !panel.callToActionButton->object().active_self();
  }
  static Color background(const Component& panel) { return panel.get_component<Image>()->color; }

  // A tap at the centre of a widget (reference units equal pixels on the 1280 x 720 screen).
  void tap_on(const SceneObject& object) {
    const UiRect r = object.get_component<RectTransform>()->screen_rect();
    rt->input().tap({r.x + r.width / 2, r.y + r.height / 2});
    rt.step();
  }

  int log_count(const std::string& line) { return rt.log().count(line); }

  Ref<SceneObject> canvas;
};

}  // namespace fps
