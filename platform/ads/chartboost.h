#pragma once
// The Chartboost SDK as the game sees it: free functions over one SDK per run. Ads are cached
// per location (a name for a place in the app) and shown from the cache. With automatic
// caching on, the SDK caches the next ad of a location by itself after each show. Events
// arrive on the main thread in a later frame, never inside the call that caused them.

#include <cstdint>
#include <functional>
#include <string>

namespace fps::chartboost {

// The location every call of the game uses.
inline constexpr const char* kLocationDefault = "Default";

// Starts the SDK for the app id and the app signature (a secret). Calls before it do nothing.
void create_with_app_id(const std::string& app_id, const std::string& app_signature);
// Switches automatic caching on or off (off until asked).
void set_auto_cache_ads(bool auto_cache);

// An interstitial is cached for `location`, not shown yet and not expired.
bool has_interstitial(const std::string& location);
// Asks for an interstitial for `location`; does nothing when one is cached or on its way.
void cache_interstitial(const std::string& location);
// Shows the cached interstitial of `location`. With none cached nothing shows; with automatic
// caching on, one is asked for instead.
void show_interstitial(const std::string& location);

// The same for rewarded videos.
bool has_rewarded_video(const std::string& location);
void cache_rewarded_video(const std::string& location);
void show_rewarded_video(const std::string& location);

// A handle for one event handler; 0 is no subscription.
using Subscription = std::uint64_t;
// A rewarded video was watched to the end (a skipped one sends nothing).
Subscription subscribe_did_complete_rewarded_video(
    std::function<void(const std::string& location, int reward)> handler);
// Removes one handler; unknown or already removed handles are fine.
void unsubscribe(Subscription subscription);

}  // namespace fps::chartboost
