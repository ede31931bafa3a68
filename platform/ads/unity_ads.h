#pragma once
// The engine vendor's ad network as the game sees it: free functions over one SDK per run.
//
// There is no load call: once initialised, the SDK fetches an ad for each of the game's
// placements by itself and fetches the next one after each show. The game asks whether a
// placement is ready and shows it; how the show ended reaches the result callback of its
// show options, on the main thread in a later frame, never inside show().

#include <functional>
#include <string>

namespace fps::unity_ads {

// How a show ended: watched to the end, closed early, or not shown through.
enum class ShowResult { Failed, Skipped, Finished };

// What a show takes with it.
struct ShowOptions {
  std::function<void(ShowResult result)> result_callback;  // once per show; may be empty
};

// Whether the network serves ads on this device at all.
bool is_supported();
// Starts the SDK for the game id (a secret) and starts fetching. `test_mode` asks for test
// ads. Only the first call of a run counts.
void initialize(const std::string& game_id, bool test_mode);
// Initialised and serving.
bool is_initialized();
// An ad of `placement_id` is fetched, not shown yet and not expired. False before
// initialize() and for a placement the game does not have.
bool is_ready(const std::string& placement_id);
// Shows the ready ad of `placement_id`. When none is ready the result is Failed.
void show(const std::string& placement_id, ShowOptions options = {});

}  // namespace fps::unity_ads
