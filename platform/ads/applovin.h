#pragma once
// The AppLovin SDK as the game sees it: one SDK per run, reached through free functions, for
// an interstitial, a rewarded video and a banner.
//
// The SDK reports what happens as short event texts, delivered by name: it looks up the
// scene object registered with set_event_receiver() when an event is due and calls every
// component on it that is an EventReceiver. With no such object (or no receiver on it) the
// event is lost, as it is on the device. Events arrive on the main thread at the start of a
// later frame, never inside the call that caused them.
//
// Event texts the SDK sends:
//   "LOADEDINTER", "LOADINTERFAILED", "DISPLAYEDINTER", "CLICKED", "HIDDENINTER"
//   "LOADEDREWARDED", "LOADREWARDEDFAILED", "DISPLAYEDREWARDED", "REWARDAPPROVEDINFO"
//   (the video was watched to the end; a skipped one sends nothing), "HIDDENREWARDED"
//   "LOADEDBANNER", "LOADBANNERFAILED" (a loaded banner goes on screen unless hidden)

#include <string>

namespace fps::applovin {

// Position values of the SDK's banner, given for each coordinate.
inline constexpr float AD_POSITION_CENTER = -10000;
inline constexpr float AD_POSITION_LEFT = -20000;
inline constexpr float AD_POSITION_RIGHT = -30000;
inline constexpr float AD_POSITION_TOP = -40000;
inline constexpr float AD_POSITION_BOTTOM = -50000;

// Implemented by a component on the scene object that receives the SDK's events.
class EventReceiver {
 public:
  virtual ~EventReceiver() = default;
  virtual void onAppLovinEventReceived(const std::string& ev) = 0;
};

// The key the SDK identifies the app with; set before initialize_sdk(). A secret.
void set_sdk_key(const std::string& key);
// Starts the SDK with the key set so far.
void initialize_sdk();
// Names the scene object that receives the event texts.
void set_event_receiver(const std::string& object_name);
// The user's consent to personalised ads, as the SDK takes it: "true" or "false".
void set_has_user_consent(const std::string& consent);
// The user name the SDK passes with rewarded videos.
void set_rewarded_video_username(const std::string& user_name);

// Asks for an interstitial; "LOADEDINTER" or "LOADINTERFAILED" follows.
void preload_interstitial();
// An interstitial has loaded, is not shown yet and has not expired.
bool has_preloaded_interstitial();
// Shows the preloaded interstitial; does nothing when none is ready.
void show_interstitial();

// Asks for a rewarded video; "LOADEDREWARDED" or "LOADREWARDEDFAILED" follows.
void load_rewarded_interstitial();
// A rewarded video has loaded, is not shown yet and has not expired.
bool is_incentivized_ad_ready();
// Shows the ready rewarded video; does nothing when none is ready.
void show_rewarded_interstitial();

// Where the banner goes, one position value (or a screen coordinate) per axis.
void set_ad_position(float x, float y);
// Shows the banner at the position set: asks for one if none has loaded, otherwise shows the
// loaded one again.
void show_ad();
// Takes the banner off the screen; it stays loaded for the next show_ad().
void hide_ad();

}  // namespace fps::applovin
