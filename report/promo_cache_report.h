#pragma once
// The report's "promo_cache": what the cross-promotion catalogue did with its image cache.
//
//   "promo_cache": {
//     "listed": 5,      // promotion entries of the icon and full-screen lists
//     "walked": 5,      // entries the caching walks got past (cached, now or before)
//     "downloads": 3,   // images fetched and answered without error
//     "hits": 2,        // entries found in the cache already (walked, not downloaded)
//     "errors": 0,      // fetches that failed (the walk stops there)
//     "not_images": 0,  // fetched bodies that are neither PNG nor JPEG (cached all the same)
//     "entries": [ { "list": "icon", "url": "...", "file": "<package>#icon.png", "cached": true,
//                    "downloaded": true, "error": null, "image": true }, ... ] }
//
// Counts come from the store's lists and walk positions, the session's web journal and the
// data folder; nothing here changes what the catalogue does.

#include <nlohmann/json.hpp>

namespace fps::app {

class ReportSubject;

nlohmann::json promo_cache_section(ReportSubject& session);

}  // namespace fps::app
