/*
 * Checks Audience Network native ads, which arrive in two stages: texts with the load, pictures
 * with the media some time later. The fixture builds a panel with a media view, an icon view and
 * an AdChoices mark, and make() creates ads that record their events. Tests load an ad, step,
 * register the views as clickable areas and step again until the media and impression have come.
 * Taps, dispose and destruction are then tried at different points along that path.
 */
#include "sim/ads/audience_network_native.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/audience_network_native.h"
#include "platform/ui.h"
#include "sim/ads/ad_exchange.h"
#include "sim/ads/sdk_log.h"
#include "sim/testing.h"

namespace fps {
namespace {

using audience_network::AdChoices;
using audience_network::AdIconView;
using audience_network::MediaView;
using audience_network::NativeAd;
using audience_network::NativeAdBase;
using audience_network::NativeBannerAd;
using Outcome = SimAdExchange::Outcome;

// A panel with a media area (left half of the screen's bottom-left quarter) and an icon area,
// under a canvas so rectangles are in screen units.
class AudienceNetworkNativeTest : public ::testing::Test {
 protected:
  AudienceNetworkNativeTest() {
    // The load is answered by the next step while the media takes another half second, so tests
    // can look at the state in between.
    ad_exchange().network_settings(AdNetwork::AudienceNetwork).latency = 0;
    native_ad_settings().media_delay = 0.5;
    auto canvas = create_object("canvas");
    canvas->add_component<Canvas>();
    panel = create_object("panel", canvas);
    media = area("media", {200, 200}, {200, 100});
    media->add_component<MediaView>();
    media->add_component<RawImage>();
    icon = area("icon", {600, 200}, {64, 64});
    icon->add_component<AdIconView>();
    choices = create_object("choices", panel)->add_component<AdChoices>();
    // AdChoices writes its label into a Text on the same object, so the test needs one there.
    choices->object().add_component<Text>();
  }

  // Places an area by its centre, measured from the bottom-left corner. The media area, 200 by 100
  // around (200, 200), spans x 100 to 300 and y 150 to 250; the icon area, 64 by 64 around (600,
  // 200), spans x 568 to 632 and y 168 to 232. The tap tests depend on these numbers.
  Ref<SceneObject> area(const std::string& name, Vec2 centre, Vec2 size) {
    auto object = create_object(name, panel);
    auto rect = object->add_component<RectTransform>();
    rect->anchor = {0, 0};
    rect->size = size;
    object->transform.local_position = {centre.x, centre.y, 0};
    return object;
  }

  // Records every event of `ad` under its placement id.
  template <class Ad>
  std::unique_ptr<Ad> make(const std::string& id) {
    auto ad = std::make_unique<Ad>(id);
    // Each handler copies id, so events of several ads stay apart in the one shared list. A test
    // that assigns a handler later replaces this recording one.
    ad->on_loaded = [this, id] { events.push_back("loaded " + id); };
    ad->on_media_downloaded = [this, id] { events.push_back("media " + id); };
    ad->on_failed = [this, id](const std::string& error) { events.push_back("failed " + id + ": " + error); };
    ad->on_impression = [this, id] { events.push_back("impression " + id); };
    ad->on_clicked = [this, id] { events.push_back("clicked " + id); };
    return ad;
  }

  // Looks up the same two rectangles each time, so ads that register them in turn compete for the
  // same taps.
  std::vector<Ref<RectTransform>> both_areas() {
    return {media->get_component<RectTransform>(), icon->get_component<RectTransform>()};
  }

  // The step is part of the tap: the click is looked for in the frame that follows the input.
  void tap(float x, float y) {
    rt->input().tap({x, y});
    rt.step();
  }

  // The sdk lines of the run, in order.
  std::vector<std::string> sdk_lines() {
    std::vector<std::string> lines;
    for (const auto& line : rt.log().lines()) {
      // Keeps lines that begin with the prefix; rfind with position 0 does not search further
      // along.
      if (line.rfind("sdk fb ", 0) == 0) lines.push_back(line);
    }
    return lines;
  }

  // Declared first, so the runtime is ready before the constructor body creates objects and is
  // destroyed after the references below.
  TestRuntime rt;
  Ref<SceneObject> panel, media, icon;
  Ref<AdChoices> choices;
  std::vector<std::string> events;
};

TEST_F(AudienceNetworkNativeTest, TextsComeWithLoadedAndPicturesWithTheMediaAWhileLater) {
  // The fields are advertiser, social context, body, sponsored label and call to action, in that
  // order.
  native_ad_settings().creatives.push_back({"Tank Wars", "2M players", "Roll out.", "Sponsored", "Play Now"});
  auto ad = make<NativeAd>("fb-native-1");
  ad->register_game_object(panel);
  ad->load_ad();
  EXPECT_TRUE(events.empty());  // never inside the call
  EXPECT_EQ(ad->advertiser_name(), "");

  rt.step();
  EXPECT_EQ(events, std::vector<std::string>{"loaded fb-native-1"});
  EXPECT_TRUE(ad->is_valid());
  EXPECT_EQ(ad->advertiser_name(), "Tank Wars");
  EXPECT_EQ(ad->social_context(), "2M players");
  EXPECT_EQ(ad->body(), "Roll out.");
  EXPECT_EQ(ad->sponsored_translation(), "Sponsored");
  EXPECT_EQ(ad->call_to_action(), "Play Now");
  EXPECT_FALSE(ad->is_media_downloaded());
  EXPECT_EQ(ad->cover(), nullptr);

  // Registered while the media is still on its way, so the views must be filled later, when the
  // pictures arrive.
  ad->register_clickable_areas(both_areas());
  choices->set_ad(*ad);
  EXPECT_TRUE(choices->is_bound());
  EXPECT_EQ(choices->get_component<Text>()->text, "AdChoices");
  EXPECT_EQ(media->get_component<MediaView>()->texture, nullptr);  // nothing to draw yet

  // 0.4 falls short of the 0.5 media delay; the further 0.2 makes 0.6 and passes it.
  rt.advance(0.4);
  EXPECT_EQ(events.size(), 1u);
  rt.advance(0.2);
  // At least two, since the impression may already have followed within the same advance.
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[1], "media fb-native-1");
  ASSERT_NE(ad->cover(), nullptr);
  // The pixels are stored as four bytes each, so the buffer must hold width times height times 4.
  EXPECT_EQ(ad->cover()->width * ad->cover()->height * 4, static_cast<int>(ad->cover()->rgba.size()));
  // The media view and the RawImage beside it both get the ad's own cover.
  EXPECT_EQ(media->get_component<MediaView>()->texture, ad->cover());
  EXPECT_EQ(media->get_component<RawImage>()->texture, ad->cover());
  EXPECT_EQ(icon->get_component<AdIconView>()->texture, ad->icon());

  rt.step();  // the impression follows the media in a later frame
  EXPECT_EQ(events, (std::vector<std::string>{"loaded fb-native-1", "media fb-native-1", "impression fb-native-1"}));
  EXPECT_EQ(sdk_lines(), (std::vector<std::string>{"sdk fb load native fb-native-1", "sdk fb loaded native fb-native-1",
                                                   "sdk fb show native fb-native-1", "sdk fb media native fb-native-1",
                                                   "sdk fb displayed native fb-native-1"}));
}

TEST_F(AudienceNetworkNativeTest, MediaThatNeverComesLeavesTheAdLoadedWithoutImpressionOrClicks) {
  // The per-placement delay overrides the general one, and a negative value means the media does
  // not come.
  native_ad_settings().media_delay_for["fb-slow"] = -1;
  auto slow = make<NativeAd>("fb-slow");
  auto quick = make<NativeAd>("fb-quick");
  slow->load_ad();
  quick->load_ad();
  rt.step();
  // The quick ad is given no areas, and though its media arrives it gets no impression either: an
  // impression needs both.
  slow->register_clickable_areas(both_areas());
  rt.advance(5);
  EXPECT_EQ(events, (std::vector<std::string>{"loaded fb-slow", "loaded fb-quick", "media fb-quick"}));
  EXPECT_TRUE(slow->is_valid());
  EXPECT_FALSE(slow->is_media_downloaded());
  // The point is the centre of the media area, so the missing click is not a matter of aim.
  tap(200, 200);
  EXPECT_EQ(events.size(), 3u);  // an ad that never showed cannot be clicked
}

TEST_F(AudienceNetworkNativeTest, AFailedRequestCarriesTheNetworksText) {
  ad_exchange().script(AdNetwork::AudienceNetwork, {Outcome::fail("No fill")});
  auto ad = make<NativeBannerAd>("fb-nb-1");
  auto unnamed = make<NativeBannerAd>("");
  ad->load_ad();
  unnamed->load_ad();
  rt.advance(2);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], "failed fb-nb-1: No fill");
  // Compares the beginning alone, leaving the rest of the network's text free.
  EXPECT_EQ(events[1].rfind("failed : Invalid placement id", 0), 0u) << events[1];
  EXPECT_FALSE(ad->is_valid());
  EXPECT_EQ(ad->advertiser_name(), "");
  // Entries 0 and 1 are the two load lines, so the failures start at 2. An empty placement id is
  // written as a pair of quotes.
  EXPECT_EQ(sdk_lines()[2], "sdk fb failed native fb-nb-1");
  EXPECT_EQ(sdk_lines()[3], "sdk fb failed native \"\"");
}

TEST_F(AudienceNetworkNativeTest, TapsInsideALiveAreaOfAShownAdAreClicks) {
  native_ad_settings().media_delay = 0;
  auto ad = make<NativeAd>("fb-native-1");
  ad->load_ad();
  rt.step();
  ad->register_clickable_areas(both_areas());
  // Clicks count once the ad has been shown, so the media and the impression must come first;
  // their events are then cleared away.
  rt.step(3);
  events.clear();

  // icon_active lets the same point, (610, 210), be tried with the icon area visible and hidden.
  // The point between the areas has x 400, past the media area's edge at 300 and short of the
  // icon's at 568.
  struct Case {
    const char* what;
    float x, y;
    bool icon_active;
    bool clicks;
  };
  const Case cases[] = {
      {"inside the media area", 150, 180, true, true},
      {"inside the icon area", 610, 210, true, true},
      {"between the areas", 400, 200, true, false},
      {"on the icon area while it is hidden", 610, 210, false, false},
  };
  for (const Case& c : cases) {
    events.clear();
    icon->set_active(c.icon_active);
    tap(c.x, c.y);
    EXPECT_EQ(events.size(), c.clicks ? 1u : 0u) << c.what;
    if (c.clicks && !events.empty()) {
      EXPECT_EQ(events[0], "clicked fb-native-1") << c.what;
    }
  }
}

TEST_F(AudienceNetworkNativeTest, AHandlerMayReplaceOrDestroyItsAdWhileItRuns) {
  native_ad_settings().media_delay = 0;
  auto ad = make<NativeAd>("fb-native-1");
  // Kept outside the handler that fills it, so the second ad lives on after that handler returns.
  std::unique_ptr<NativeAd> replacement;
  // The media handler lays out a second ad over the same areas; a click on either destroys
  // the first one from inside its own handler.
  ad->on_media_downloaded = [&] {
    replacement = make<NativeAd>("fb-native-2");
    replacement->load_ad();
  };
  ad->on_clicked = [&] {
    events.push_back("clicked fb-native-1");
    // Frees the ad whose click is being delivered, so delivery must not depend on that ad once the
    // handler returns.
    ad.reset();
  };
  ad->load_ad();
  rt.step();
  ad->register_clickable_areas(both_areas());
  // These steps bring the first ad's media, whose handler creates and loads the replacement.
  rt.step(2);
  ASSERT_TRUE(replacement);
  replacement->register_clickable_areas(both_areas());
  tap(200, 200);  // the replacement was registered last: the tap is its click
  tap(200, 200);
  EXPECT_TRUE(ad);  // untouched while the replacement lies over it
  replacement.reset();
  tap(200, 200);  // now the first ad is the one under the tap
  EXPECT_FALSE(ad);
  // Of the three taps, two went to the replacement and the last one to the first ad.
  EXPECT_EQ(std::count(events.begin(), events.end(), "clicked fb-native-2"), 2);
  EXPECT_EQ(std::count(events.begin(), events.end(), "clicked fb-native-1"), 1);
}

TEST_F(AudienceNetworkNativeTest, NothingReachesAnAdThatIsDisposedDestroyedOrWhoseObjectWent) {
  auto disposed = make<NativeAd>("fb-disposed");
  auto destroyed = make<NativeAd>("fb-destroyed");
  auto orphan = make<NativeAd>("fb-orphan");
  auto orphan_object = create_object("orphan panel");
  orphan->register_game_object(orphan_object);
  for (auto* ad : {disposed.get(), destroyed.get(), orphan.get()}) ad->load_ad();
  rt.step();
  // The three loaded events are expected and dropped; whatever is recorded from here on would be a
  // stray callback.
  events.clear();
  // Each of the three loses its link before the media comes.
  disposed->register_clickable_areas(both_areas());
  choices->set_ad(*disposed);
  disposed->dispose();
  EXPECT_TRUE(disposed->is_disposed());
  EXPECT_FALSE(disposed->is_valid());
  EXPECT_FALSE(choices->is_bound());
  destroyed.reset();
  destroy(orphan_object);
  // Three seconds is well past the 0.5 media delay, so media for a live ad would have arrived.
  rt.advance(3);
  tap(200, 200);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(media->get_component<MediaView>()->texture, nullptr);
}

TEST_F(AudienceNetworkNativeTest, DisposingAShownAdTakesItsPicturesOutOfTheViews) {
  native_ad_settings().media_delay = 0;
  auto banner = make<NativeBannerAd>("fb-nb-1");
  banner->load_ad();
  rt.step();
  banner->register_clickable_areas(both_areas());
  // With no media delay this step is enough to fill the icon view.
  rt.step();
  // A banner has no cover: its media view stays empty, its icon is drawn.
  EXPECT_EQ(media->get_component<MediaView>()->texture, nullptr);
  ASSERT_NE(banner->icon(), nullptr);
  EXPECT_EQ(icon->get_component<AdIconView>()->texture, banner->icon());
  banner->dispose();
  // The view is emptied by dispose() itself, with no step needed, so it does not go on drawing a
  // picture of a disposed ad.
  EXPECT_EQ(icon->get_component<AdIconView>()->texture, nullptr);
  EXPECT_EQ(sdk_lines().back(), "sdk fb destroy native fb-nb-1");
}

}  // namespace
}  // namespace fps
