#pragma once
// The Audience Network SDK's native ads, as the game sees it: an ad the game lays out itself
// from the parts the network hands over (texts, an icon, a cover picture) in its own panel.
//
//   auto ad = std::make_unique<NativeAd>(placement_id);
//   ad->register_game_object(panel);           // events stop when the panel is destroyed
//   ad->on_loaded = [...] { ...register_clickable_areas(...), read the texts... };
//   ad->on_media_downloaded = [...] { ...show the panel... };
//   ad->load_ad();
//
// A good ad reports loaded first, then, a while later, media downloaded (its pictures are in
// and drawn into the registered MediaView and AdIconView areas). The impression follows once
// the media is in and the ad has clickable areas; a tap inside a live clickable area of such
// an ad is a click. Every event arrives on the main thread at the start of a later frame,
// never inside the call that caused it. An ad object may be destroyed at any time, even
// inside one of its own callbacks: from then on nothing reaches it, as after dispose().

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/image.h"
#include "platform/ui.h"

namespace fps::audience_network {

namespace detail {
struct NativeLink;
}

class NativeAdBase;

// The network's "AdChoices" mark, placed in the panel by the layout and bound to the ad it
// belongs to. While bound it writes its label into a Text on its object, if there is one.
class AdChoices : public Component {
 public:
  // Binds the mark to `ad`; a later call moves it to another ad.
  void set_ad(const NativeAdBase& ad);
  // Bound to an ad that is still held (not disposed, not destroyed).
  bool is_bound() const;
  static constexpr const char* kLabel = "AdChoices";

 private:
  std::weak_ptr<detail::NativeLink> ad_;
};

// Where the network draws an ad's cover picture (NativeAd) once its media is in. Put it on an
// object registered as a clickable area; a RawImage on the same object shows the picture.
class MediaView : public Component {
 public:
  std::shared_ptr<const Texture> texture;  // set by the SDK; empty until drawn
};

// Where the network draws an ad's icon once its media is in, like MediaView.
class AdIconView : public Component {
 public:
  std::shared_ptr<const Texture> texture;
};

// What native ads and native banner ads share. Not copyable or movable: the SDK keeps a way
// back to this very object, so hold it by pointer.
class NativeAdBase {
 public:
  virtual ~NativeAdBase();
  NativeAdBase(const NativeAdBase&) = delete;
  NativeAdBase& operator=(const NativeAdBase&) = delete;

  // Callbacks; an empty one is skipped. Replacing a callback inside a callback is allowed.
  std::function<void()> on_loaded;                          // the texts can be read
  std::function<void()> on_media_downloaded;                // the pictures are in and drawn
  std::function<void(const std::string& error)> on_failed;  // the load failed, with the network's text
  std::function<void()> on_impression;                      // the network is about to log an impression
  std::function<void()> on_clicked;                         // the user tapped a clickable area

  // Ties the ad's events to a scene object: once that object is destroyed the ad delivers
  // nothing more. An ad that is never registered delivers its events regardless.
  void register_game_object(const Ref<SceneObject>& object);
  // Asks for an ad and returns at once; on_loaded or on_failed follows in a later frame.
  // Does nothing once the ad has been asked for (one ad per object) or after dispose().
  void load_ad();
  // The screen rectangles a tap on which is a click on this ad (registering again replaces
  // them). Areas whose objects carry a MediaView or AdIconView get the pictures drawn.
  // Only areas whose object is active at the time of the tap count.
  void register_clickable_areas(const std::vector<Ref<RectTransform>>& areas);
  // Loaded, not disposed and not expired.
  bool is_valid() const;
  // Whether the media-downloaded event has been delivered.
  bool is_media_downloaded() const;
  // Drops the ad and every event still to come; the pictures leave the views. The object
  // stays a husk.
  void dispose();
  bool is_disposed() const;
  const std::string& placement_id() const { return placement_id_; }

  // The ad's parts; empty until the loaded event.
  std::string advertiser_name() const;          // the title line
  std::string sponsored_translation() const;    // "Sponsored", in the device's language
  std::string call_to_action() const;           // the button's text
  std::shared_ptr<const Texture> icon() const;  // empty until the media is in

 protected:
  enum class Format { Native, NativeBanner };
  NativeAdBase(std::string placement_id, Format format);
  const detail::NativeLink& link() const { return *link_; }

 private:
  std::string placement_id_;
  std::shared_ptr<detail::NativeLink> link_;  // the SDK side holds this only weakly
  friend class AdChoices;
};

// A native ad for a full panel: everything a banner has, plus a social-context line, a body
// text and a cover picture for the media view.
class NativeAd final : public NativeAdBase {
 public:
  explicit NativeAd(std::string placement_id);

  std::string social_context() const;            // e.g. "1.2M people use this"
  std::string body() const;                      // the ad's main text
  std::shared_ptr<const Texture> cover() const;  // empty until the media is in
};

// A native banner ad for a slim strip: title, sponsored label, icon, call to action.
class NativeBannerAd final : public NativeAdBase {
 public:
  explicit NativeBannerAd(std::string placement_id);
};

}  // namespace fps::audience_network
