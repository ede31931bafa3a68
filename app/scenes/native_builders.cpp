#include "app/scenes/native_builders.h"

#include "adapters/banners.h"
#include "adapters/start_app_back_plugin.h"
#include "app/scenes/ui_builder.h"
#include "platform/ads/audience_network_native.h"
#include "platform/ui.h"

namespace fps::app {
namespace {

const Vec2 kPanelSize{360, 300};
const Vec2 kStripSize{600, 70};
const Color kAdText{0.1f, 0.1f, 0.12f, 1};
// The AdMob medium rectangle is 300 x 250 density-independent pixels at the bottom-left
// corner of the safe area: 600 x 500 canvas units (a landscape phone is 360 dp high). Its
// frame is the rectangle's place with a label strip above it.
const Vec2 kRectangleFrame{600, 520};

// The background the panel makes invisible or faintly white: an Image on its own object.
Ref<SceneObject> ad_root(const Ref<SceneObject>& parent, const std::string& name, Vec2 position, Vec2 size) {
  auto root = make_widget(parent, name, position, size);
  root->add_component<Image>()->color = Color{1, 1, 1, 0};
  return root;
}

Ref<Text> ad_text(const Ref<SceneObject>& parent, const std::string& name, Vec2 position, Vec2 size, int font_size) {
  auto text = make_text(parent, name, position, size, "", font_size);
  text->color = kAdText;
  return text;
}

// The network draws into these: the picture goes into the RawImage.
Ref<SceneObject> icon_view(const Ref<SceneObject>& parent, const std::string& name, Vec2 position) {
  auto icon = make_widget(parent, name, position, {56, 56});
  icon->add_component<RawImage>();
  icon->add_component<audience_network::AdIconView>();
  return icon;
}

Ref<audience_network::AdChoices> ad_choices(const Ref<SceneObject>& parent, const std::string& name, Vec2 position) {
  auto mark = make_text(parent, name, position, {70, 16}, "", 12);
  return mark->object().add_component<audience_network::AdChoices>();
}

// The call to action: a click on it is the network's (it is a clickable area of the ad), so
// the button itself does nothing.
Ref<Button> call_to_action(const Ref<SceneObject>& parent, const std::string& name, Vec2 position, Vec2 size) {
  return make_button(parent, name, position, size, "", nullptr);
}

}  // namespace

Ref<AdsFBNativeADs> make_native_panel(const Ref<SceneObject>& parent, const std::string& name, NAd_Placement place,
                                      Vec2 position) {
  // The fallback objects first, so the panel is laid over them.
  // Positions are from the centre of the screen's rectangle: the screens that carry panels
  // are centred, so the corners and the bottom edge are the screen's.
  const Vec2 frame_position{-kReferenceWidth / 2 + kRectangleFrame.x / 2,
                            -kReferenceHeight / 2 + kRectangleFrame.y / 2};
  auto frame = make_panel(parent, name + "AdFrame", frame_position, kRectangleFrame, Color{0, 0, 0, 0.35f});
  make_text(frame, name + "AdFrameLabel", {0, kRectangleFrame.y / 2 - 10}, {kRectangleFrame.x, 16}, "Advertisement",
            12);
  frame->set_active(false);
  auto strip = make_native_banner(parent, name + "NativeBanner", {0, -kReferenceHeight / 2 + kStripSize.y / 2});
  strip->object().set_active(false);

  auto root = ad_root(parent, name, position, kPanelSize);
  auto panel = root->add_component<AdsFBNativeADs>();
  panel->nAd_Place = place;
  panel->iconImage = icon_view(root, name + "Icon", {-145, 115});
  // Left of the AdChoices mark in the top-right corner.
  panel->advertiserName = ad_text(root, name + "Title", {-5, 122}, {200, 28}, 22);
  panel->sponsored = ad_text(root, name + "Sponsored", {-5, 96}, {200, 20}, 14);
  panel->adChoices = ad_choices(root, name + "AdChoices", {140, 140});
  panel->mediaView = make_widget(root, name + "Media", {0, 10}, {320, 140});
  panel->mediaView->add_component<RawImage>();
  panel->mediaView->add_component<audience_network::MediaView>();
  panel->socialContext = ad_text(root, name + "Social", {0, -72}, {320, 20}, 16);
  panel->body = ad_text(root, name + "Body", {0, -98}, {320, 28}, 16);
  panel->callToActionButton = call_to_action(root, name + "CallToAction", {0, -132}, {200, 34});
  panel->Adicon = frame;
  panel->NativeBaner = strip->object().ref();
  return panel;
}

Ref<AdsFBNativeBanner> make_native_banner(const Ref<SceneObject>& parent, const std::string& name, Vec2 position) {
  auto root = ad_root(parent, name, position, kStripSize);
  auto strip = root->add_component<AdsFBNativeBanner>();
  // Icon, texts, the button, and the AdChoices mark in the top-right corner above nothing.
  strip->iconImage = icon_view(root, name + "Icon", {-265, 0});
  strip->advertiserName = ad_text(root, name + "Title", {-65, 12}, {330, 26}, 20);
  strip->sponsored = ad_text(root, name + "Sponsored", {-65, -16}, {330, 20}, 14);
  strip->callToActionButton = call_to_action(root, name + "CallToAction", {180, -6}, {140, 44});
  strip->adChoices = ad_choices(root, name + "AdChoices", {265, 25});
  return strip;
}

namespace {

void build_start_app_banners_scene() {
  auto canvas = make_canvas("BannersCanvas");
  make_text(canvas, "BannersTitle", {0, 200}, {800, 60}, "StartApp banners", 40);
  create_object("Banners")->add_component<Banners>();
  create_object("StartAppBackPlugin")->add_component<StartAppBackPlugin>();
}

}  // namespace

SceneEntry start_app_banners_scene() { return SceneEntry{"StartAppBanners", build_start_app_banners_scene}; }

}  // namespace fps::app
