#pragma once
// The Audience Network SDK's banner view, as the game sees it.
//
// A view is made for one placement id and size; load_ad() asks for a banner, and once it has
// loaded show() puts it on the screen until dispose(). Outcomes arrive later, as callbacks on
// the main thread at the start of a frame, never inside the call that caused them. A view
// may be destroyed at any time, even inside one of its own callbacks: from then on nothing
// reaches it and its banner leaves the screen.

#include <functional>
#include <memory>
#include <string>

#include "platform/engine.h"

namespace fps::audience_network {

namespace detail {
struct BannerLink;
}

// Banner sizes the SDK offers; the height is in density-independent pixels.
enum class AdSize { BANNER_HEIGHT_50 = 50, BANNER_HEIGHT_90 = 90, RECTANGLE_HEIGHT_250 = 250 };

// Where a shown banner sits.
enum class AdPosition { TOP, BOTTOM };

// One banner view. Not copyable or movable: the SDK keeps a way back to this very object.
class AdView {
 public:
  AdView(std::string placement_id, AdSize size);
  ~AdView();
  AdView(const AdView&) = delete;
  AdView& operator=(const AdView&) = delete;

  // Callbacks; an empty one is skipped. Replacing a callback inside a callback is allowed.
  std::function<void()> on_loaded;                          // a banner is ready: show() will work
  std::function<void(const std::string& error)> on_failed;  // the load failed, with the network's text
  std::function<void()> on_impression;                      // the shown banner was seen
  std::function<void()> on_clicked;                         // the user tapped the shown banner

  // Ties the view's events to a scene object: once that object is destroyed the view
  // delivers nothing more. A view that is never registered delivers its events regardless.
  void register_for_ad_view(const Ref<SceneObject>& view);
  // Asks for a banner and returns at once; on_loaded or on_failed follows in a later frame.
  // Loading again replaces the banner when the new one arrives. Does nothing after dispose().
  void load_ad();
  // Puts the loaded banner on screen at `position`; a banner already on screen stays where
  // it is. False when nothing has loaded yet or the view is disposed.
  bool show(AdPosition position);
  // Takes the banner off the screen, drops any load in flight and every callback to come.
  void dispose();
  // Created and not disposed (a view whose load is still in flight is valid).
  bool is_valid() const;

  const std::string& placement_id() const { return placement_id_; }
  AdSize size() const { return size_; }

 private:
  friend struct detail::BannerLink;
  std::string placement_id_;
  AdSize size_;
  std::shared_ptr<detail::BannerLink> link_;  // the SDK side holds this only weakly
};

}  // namespace fps::audience_network
