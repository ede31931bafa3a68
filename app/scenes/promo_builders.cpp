#include "app/scenes/promo_builders.h"

#include "app/scenes/ui_builder.h"
#include "mediation/main_ads_manager_controller.h"
#include "platform/ui.h"
#include "promo/full_screen_inters_controller.h"

namespace fps::app {
namespace {

constexpr float kIconSize = 128;
constexpr float kNextIconSize = 56;
constexpr float kCrossSize = 40;
const Vec2 kCardSize{360, 540};
// Above every other canvas of the game: the card covers whatever scene it was loaded over.
constexpr int kCardSortOrder = 100;

void build_house_card_scene() {
  auto canvas = make_canvas("FullScrenCanvas", kCardSortOrder);
  // A backdrop that takes the taps the card's buttons do not, so nothing under the card is
  // pressed through it.
  auto backdrop =
      make_panel(canvas, "FullScrenBackdrop", {0, 0}, {kReferenceWidth, kReferenceHeight}, Color{0, 0, 0, 0.85f});
  backdrop->add_component<Button>()->interactable = false;

  auto card = make_widget(canvas, "FullScreenAd", {0, 0}, kCardSize);
  card->add_component<RawImage>();
  auto button = card->add_component<Button>();
  // On the canvas, not on the picture: a picture that fails hides its object, and the back
  // key must still close the card.
  auto controller = canvas->add_component<FullScreen_IntersController>();
  controller->picture = card;
  button->add_listener([controller] {
    if (controller) controller->on_ClickAdButton();
  });
  // Beside the picture object (right of its top corner, clear of it), so it still closes the
  // card when the picture hides.
  make_button(canvas, "CloseAd", {kCardSize.x / 2 + 38, kCardSize.y / 2 - 28}, {56, 56}, "X", [controller] {
    if (controller) controller->on_CloseButton();
  });
}

}  // namespace

Ref<AdIcon_Shower> make_ad_icon(const Ref<SceneObject>& parent, const std::string& name, Vec2 position) {
  auto carousel = make_widget(parent, name, position, {kIconSize, kIconSize});
  carousel->add_component<RawImage>();
  auto button = carousel->add_component<Button>();
  auto shower = carousel->add_component<AdIcon_Shower>();
  button->add_listener([shower] {
    if (shower) shower->on_Icon_Click();
  });
  // The first child is the child icon: a small preview of the app that comes next.
  auto next =
      make_widget(carousel, name + "Next", {-(kIconSize + kNextIconSize) / 2 - 8, -(kIconSize - kNextIconSize) / 2},
                  {kNextIconSize, kNextIconSize});
  next->add_component<RawImage>();
  next->set_active(false);
  make_button(carousel, name + "Cross", {(kIconSize - kCrossSize) / 2 + 6, (kIconSize - kCrossSize) / 2 + 6},
              {kCrossSize, kCrossSize}, "x", [shower] {
                if (shower) shower->OnCrossbtn();
              });
  return shower;
}

SceneEntry house_card_scene() { return SceneEntry{MainAdsManagerController::kHouseAdScene, build_house_card_scene}; }

}  // namespace fps::app
