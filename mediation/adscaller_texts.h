#pragma once
// The log texts of Adscaller's AdMob handlers, shared by its two source files.

namespace fps {

// Banner and rectangle.
inline constexpr const char* kAdLoaded = "HandleAdLoaded event received.";
// Banner and rectangle failures both log this, so the line alone does not tell which one failed.
inline constexpr const char* kAdFailed = "HandleFailedToReceiveAd event received with message: ";
// Logged for the banner only; the rectangle subscribes to loading and failure alone.
inline constexpr const char* kAdOpened = "HandleAdOpened event received";
inline constexpr const char* kAdClosed = "HandleAdClosed event received";
inline constexpr const char* kAdLeftApplication = "HandleAdLeftApplication event received";

// Interstitial.
inline constexpr const char* kInterstitialLoaded = "HandleInterstitialLoaded admob event received.";
inline constexpr const char* kInterstitialFailed = "HandleInterstitialFailedToLoad admob event received with message: ";
inline constexpr const char* kInterstitialOpened = "HandleInterstitialOpened admob event received";
inline constexpr const char* kInterstitialClosed = "HandleInterstitialClosed admob event received";
inline constexpr const char* kInterstitialLeftApplication = "HandleInterstitialLeftApplication admob event received";
// A walk found the interstitial not ready while its request is under way: the request stays.
inline constexpr const char* kInterstitialStillLoading = "admob interstitial still loading, request kept";

// Rewarded video.
inline constexpr const char* kVideoLoaded = "HandleVideoLoaded admob event received.";
inline constexpr const char* kVideoFailed = "HandleVideoFailedToLoad admob event received with message: ";
inline constexpr const char* kVideoOpened = "HandleVideoOpened admob event received";
inline constexpr const char* kVideoClosed = "HandleVideoClosed admob event received";
inline constexpr const char* kVideoLeftApplication = "HandleVideoLeftApplication admob event received";
inline constexpr const char* kVideoStillLoading = "admob video still loading, request kept";

}  // namespace fps
