// The cross-promotion catalogue: the icon and full-screen lists built from the promotion
// entries, the image cache in the persistent folder, and the store links.

#include "adconfig/reader_xml_controller.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/web.h"

namespace fps {

std::optional<std::string> ReaderXMLController::Get_package(std::string_view getstring, std::string_view endkey) {
  if (getstring.find('/') == std::string_view::npos || getstring.find(endkey) == std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view name = getstring.substr(getstring.rfind('/') + 1);
  std::size_t end = name.rfind(endkey);
  // A last segment without the end key (an address ending in "/", say) names no package:
  // the entry is left out like one without a "/".
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(name.substr(0, end));
}

bool ReaderXMLController::isapppresent(const std::string& app_packagename) const {
  // Off Android nothing counts as installed, so an entry that names a package stays listed.
  if (device().platform() != RuntimePlatform::Android) return false;
  return device().get_package_info(app_packagename, 0).ok();
}

void ReaderXMLController::add_icon_inList() {
  Iconlist.clear();
  FullInst_list.clear();
  auto listed = [this](const std::string& entry) {
    std::optional<std::string> package = Get_package(entry, ".");
    return package.has_value() && !isapppresent(*package);
  };
  for (const std::string* entry : {&ICON_AdA, &ICON_AdB, &ICON_AdC, &ICON_AdD, &ICON_AdE, &ICON_AdF, &ICON_AdG,
                                   &ICON_AdH, &ICON_AdI, &ICON_AdJ, &Fullscreen_AdA}) {
    if (listed(*entry)) Iconlist.push_back(*entry);
  }
  for (const std::string* entry :
       {&Fullscreen_AdB, &Fullscreen_AdC, &Fullscreen_AdD, &Fullscreen_AdE, &Fullscreen_AdF}) {
    if (listed(*entry)) FullInst_list.push_back(*entry);
  }
}

std::optional<std::string> ReaderXMLController::cache_path(const std::string& entry,
                                                           const std::string& link_key) const {
  std::optional<std::string> package = Get_package(entry, ".");
  if (!package) return std::nullopt;
  // The link key keeps an app's icon and full-screen image apart: "img/com.a.b.png" with "#icon"
  // is stored as "com.a.b#icon.png".
  return files().persistent_data_path() + "/" + *package + link_key + ".png";
}

void ReaderXMLController::save_Adicon() {
  // checkAdIcon governs both walks, this one and the full-screen one. With an empty list the end
  // flag below is not set.
  if (!checkAdIcon || Iconlist.empty()) return;
  if (iterateicon < static_cast<int>(Iconlist.size())) {
    temp_iconlink = Iconlist[static_cast<std::size_t>(iterateicon)];
    start_routine(Load_Save_IconRoutine());
  } else {
    icon_iterate = true;
  }
}

void ReaderXMLController::save_FullInterstAd() {
  if (!checkAdIcon || FullInst_list.empty()) return;
  if (iteratefullinters < static_cast<int>(FullInst_list.size())) {
    temp_fullinterslink = FullInst_list[static_cast<std::size_t>(iteratefullinters)];
    start_routine(Load_Save_FullintersRoutine());
  } else {
    fullinters_iterate = true;
  }
}

// The two caching walks differ only in the fields they use.
struct ReaderXMLController::CacheWalk {
  std::vector<std::string> ReaderXMLController::*list;
  int ReaderXMLController::*next_index;
  std::string ReaderXMLController::*current_link;
  std::string ReaderXMLController::*link_key;
  bool ReaderXMLController::*first_loaded;
  // Holds the save method that picks the next entry, which closes the loop.
  void (ReaderXMLController::*continue_walk)();
};

namespace {
constexpr ReaderXMLController::CacheWalk kIconWalk{
    &ReaderXMLController::Iconlist,     &ReaderXMLController::iterateicon,    &ReaderXMLController::temp_iconlink,
    &ReaderXMLController::icon_linkKey, &ReaderXMLController::icon_firstload, &ReaderXMLController::save_Adicon};
constexpr ReaderXMLController::CacheWalk kFullscreenWalk{
    &ReaderXMLController::FullInst_list,        &ReaderXMLController::iteratefullinters,
    &ReaderXMLController::temp_fullinterslink,  &ReaderXMLController::fullinters_linkKey,
    &ReaderXMLController::fullinters_firstload, &ReaderXMLController::save_FullInterstAd};
}  // namespace

Routine ReaderXMLController::Load_Save_IconRoutine() { return cache_one_image(kIconWalk); }
Routine ReaderXMLController::Load_Save_FullintersRoutine() { return cache_one_image(kFullscreenWalk); }

Routine ReaderXMLController::cache_one_image(CacheWalk walk) {
  // A copy, since the field may be given another entry while this routine waits for the download.
  std::string link = this->*walk.current_link;
  std::optional<std::string> path = cache_path(link, this->*walk.link_key);
  if (!path) co_return;  // the lists only hold entries that name a package
  // A cache file that exists is complete: files are written whole or not at all.
  if (!files().exists(*path)) {
    std::shared_ptr<WebRequest> request = web().get(link);
    co_await wait_for(request);
    if (!request->error().empty()) {
      log("Icon not find.");
      co_return;  // the walk stops here for this run
    }
    Status written = files().write_all_bytes(*path, request->bytes());
    if (!written) {
      log("Promotion image could not be cached: " + written.error());
      co_return;
    }
  }
  // Index 0 is the first image, and it counts as loaded whether it was just downloaded or already
  // in the cache.
  if (this->*walk.next_index == 0) this->*walk.first_loaded = true;
  // The index advances before the walk continues, or the save method would start the same entry
  // again. With two entries it goes 0, 1, 2, and at 2 the end flag is set.
  ++(this->*walk.next_index);
  (this->*walk.continue_walk)();
}

void ReaderXMLController::moreapps_Link() const { device().open_url("market://search?q=pub:" + Account_Name); }

void ReaderXMLController::rateus_Link() const { device().open_url("market://details?id=" + device().app_identifier()); }

}  // namespace fps
