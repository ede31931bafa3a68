/*
 * Puts the offer on the page: a RewardedVideoCaller on its own child object, joined to the text it
 * holds and the button that calls it.
 */
#include "app/scenes/rewarded_video_button.h"

#include "app/scenes/boot_objects.h"
#include "app/scenes/ui_builder.h"
#include "mediation/rewarded_video_caller.h"

namespace fps::app {

void add_rewarded_video_button(const Ref<SceneObject>& page) {
  auto offer = create_object("RewardedVideo", page);
  auto caller = offer->add_component<RewardedVideoCaller>();
  caller->Rewardtext = make_text(page, "Rewardtext", {510, -218}, {220, 35}, "0", 26);
  make_button(page, "showvideo", {510, -290}, {220, 60}, "Free cash", [caller] {
    click_sound();
    // The click comes after this function has returned, so the handle is tested first.
    if (caller) caller->showvideo();
  });
}

}  // namespace fps::app
