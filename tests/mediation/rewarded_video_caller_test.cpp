/*
 * Checks how a screen earns its reward: showvideo subscribes the caller to the static
 * videocomplete event and, if a manager exists, starts the video walk; each event then adds 500 to
 * rewardamount and writes the total into the text. The event holds one caller at a time, so the
 * last screen to call showvideo is the one rewarded.
 */
#include "mediation/rewarded_video_caller.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui.h"
#include "tests/mediation/mediation_fixture.h"

namespace fps::testing {
namespace {

class RewardedVideoCallerTest : public MediationTest {
 protected:
  // A screen with the caller and its reward text.
  struct Screen {
    Ref<SceneObject> object;
    Ref<RewardedVideoCaller> caller;
    Ref<Text> text;
  };
  Screen make_screen(const std::string& name) {
    Screen s;
    s.object = create_object(name);
    s.text = create_object(name + " text", s.object)->add_component<Text>();
    s.caller = s.object->add_component<RewardedVideoCaller>();
    s.caller->Rewardtext = s.text;
    return s;
  }
};

TEST_F(RewardedVideoCallerTest, OnlyTheLastCallerIsRewardedOncePerEvent) {
  set_order(3, "");
  AdsParts parts;
  parts.stand_ins = {"startapp"};
  make_ads(parts);
  Screen first = make_screen("first");
  Screen last = make_screen("last");
  first.caller->showvideo();
  last.caller->showvideo();
  // The second caller replaces the first one's subscription. With both subscribed, one video would
  // reward two screens.
  EXPECT_EQ(MainAdsManagerController::videocomplete->subscriber_count(), 1u);

  manager->give_Reward();
  EXPECT_EQ(first.caller->rewardamount, 0);
  EXPECT_EQ(last.caller->rewardamount, 500);
  EXPECT_EQ(last.text->text, "500");
  manager->give_Reward();
  EXPECT_EQ(last.caller->rewardamount, 1000);
  EXPECT_EQ(last.text->text, "1000");
  EXPECT_EQ(first.text->text, "");

  // Pressing again does not add a second subscription.
  last.caller->showvideo();
  manager->give_Reward();
  EXPECT_EQ(last.caller->rewardamount, 1500);
}

TEST_F(RewardedVideoCallerTest, ADestroyedCallerHearsNothingAndLeavesTheEvent) {
  set_order(3, "");
  AdsParts parts;
  parts.stand_ins = {"startapp"};
  make_ads(parts);
  Screen screen = make_screen("screen");
  screen.caller->showvideo();
  Ref<Text> text = screen.text;
  text->text = "kept";
  destroy(screen.object);
  // Lets the destruction finish. The caller has to leave the event by then, because the event is
  // static and outlives the screen.
  rt.step();
  ASSERT_FALSE(screen.caller);
  EXPECT_EQ(MainAdsManagerController::videocomplete->subscriber_count(), 0u);
  manager->give_Reward();  // nothing left to reach
  EXPECT_EQ(rt.log().count("Manager Controller Give Reward."), 1);
}

TEST_F(RewardedVideoCallerTest, AWatchedAdmobVideoAddsFiveHundred) {
  set_order(3, "admob");
  AdsParts parts;
  parts.stand_ins = {"startapp"};
  make_ads(parts);
  Screen screen = make_screen("screen");
  screen.caller->showvideo();  // not loaded yet: asks AdMob to load
  EXPECT_EQ(journal(), (std::vector<std::string>{"load admob", "load startapp"}));
  rt.step();
  // The load was answered during the frame above; without it, the next press would just ask again.
  ASSERT_TRUE(ads->checkisvideo);
  screen.caller->showvideo();
  rt.step();
  // The argument tells whether the video was watched to the end: true earns 500 here, while false
  // further down leaves the total unchanged.
  ad_exchange().close_top(true);
  rt.step();
  EXPECT_EQ(screen.caller->rewardamount, 500);
  EXPECT_EQ(screen.text->text, "500");

  // A skipped video earns nothing.
  rt.step();
  screen.caller->showvideo();
  rt.step();
  ad_exchange().close_top(false);
  rt.step();
  EXPECT_EQ(screen.caller->rewardamount, 500);
}

TEST_F(RewardedVideoCallerTest, WithoutAControllerTheCallerOnlyListens) {
  Screen screen = make_screen("screen");
  screen.caller->showvideo();
  EXPECT_EQ(MainAdsManagerController::videocomplete->subscriber_count(), 1u);
  // Raised by hand because no manager exists here, which shows that the subscription does not
  // depend on one.
  MainAdsManagerController::videocomplete->raise(nullptr, RewardEventArgs{});
  EXPECT_EQ(screen.caller->rewardamount, 500);
}

}  // namespace
}  // namespace fps::testing
