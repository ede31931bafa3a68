#pragma once
// The configuration store: every value the advertising layer reads at run time, filled by
// the configuration documents (local, account, global) that it loads in a chain at start-up.
// One per process, on the configuration object that survives scene loads; everyone else
// reads it through `instance`.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "adconfig/ad_order.h"
#include "platform/ads/audience_network.h"
#include "platform/ads/startapp.h"
#include "platform/engine.h"
#include "platform/process_static.h"
#include "platform/result.h"
#include "platform/routines.h"

namespace fps {

// Kind of a configuration document; decides what its walk may change.
enum class XMLType { local = 0, Acount = 1, Global = 2 };

// The switch reading of a document value: on when it contains "t" or "T" anywhere.
bool letter_test(std::string_view value);

// The build's configuration pass phrase (a build setting, 15 printable ASCII characters).
std::string configuration_pass_phrase();

class ReaderXMLController : public Component {
 public:
  // StartApp listeners of the first interstitial's fallback; they log what happens.
  class AdDisplayListenerfirstImplementation : public startapp::AdDisplayListener {
   public:
    void adHidden() override;
    void adDisplayed() override;
    void adClicked() override;
  };
  class AdEventListenerfirstImplementation : public startapp::AdEventListener {
   public:
    AdEventListenerfirstImplementation();
    void onReceiveAd() override;
    void onFailedToReceiveAd() override;

    std::shared_ptr<AdDisplayListenerfirstImplementation> adDisplayListener;
  };

  // --- fields, in declaration order
  static inline ProcessStatic<Ref<ReaderXMLController>> instance;  // set when created
  Template AdsCaller;                                              // the ads object's template, set in the scene
  std::string xmlpath;                                             // address or path of the document being fetched
  std::string encryption_password;                                 // the configuration pass phrase, set when created
  int iterateicon = 0;                                             // next list index of the icon walk
  int iteratefullinters = 0;                                       // next list index of the full-screen walk
  XMLType type_xml = XMLType::local;                               // kind of the document being fetched or applied
  pugi::xml_document xmlObj;                                       // the last parsed document
  std::string icon_linkKey;                                        // "#icon": link key of icon cache files
  std::string fullinters_linkKey;                                  // "%fulladd": link key of full-screen cache files
  bool is_ParsingDone = false;                                     // a global document was applied while online
  int documents_applied = 0;               // documents applied in this run (the ids are read from them)
  std::string temp_iconlink;               // entry being cached by the icon walk
  std::string temp_fullinterslink;         // entry being cached by the full-screen walk
  bool icon_iterate = false;               // the icon walk passed the end of its list
  bool icon_firstload = false;             // the first icon-list image is in the cache
  bool fullinters_iterate = false;         // the full-screen walk passed the end of its list
  bool fullinters_firstload = false;       // the first full-screen-list image is in the cache
  bool is_Available_adscallerobj = false;  // the ads object has been made
  std::shared_ptr<AdEventListenerfirstImplementation> adfirstEventListener;
  std::shared_ptr<audience_network::InterstitialAd> interstitialAd;  // the first interstitial
  bool firstIDcheck = false;                                         // the first-tier interstitial id failed
  bool secondIDcheck = false;                                        // the second-tier interstitial id failed

  std::string Admobbanner, AdmobRec, AdmobInter, AdmobVideo, UnityId, Adcolony_AppId, AdcolonyId, AdcolonyIdVideo,
      CBAppId, CBSignId, ApplovinKey, IronSKey, FB_BannerId, FB_InterId, FB_2InterId, FB_3InterId, FB_NativeId,
      FB_2NativeId, FB_3NativeId, FB_NativeId_Loading, FB_2NativeId_Loading, FB_3NativeId_Loading, FB_NativeId_Success,
      FB_2NativeId_Success, FB_3NativeId_Success, FB_NativeId_Fail, FB_2NativeId_Fail, FB_3NativeId_Fail,
      FB_NativeId_Exit, FB_2NativeId_Exit, FB_3NativeId_Exit, FB_NativeId_Pause, FB_2NativeId_Pause, FB_3NativeId_Pause,
      FB_BannerNativeId, FB_2BannerNativeId, FB_3BannerNativeId, StartAppId;
  std::string Game_UR, Account_UR, Account_Name, Flurry_Id;
  std::string Fullscreen_AdA, Fullscreen_AdB, Fullscreen_AdC, Fullscreen_AdD, Fullscreen_AdE, Fullscreen_AdF;
  std::string ICON_AdA, ICON_AdB, ICON_AdC, ICON_AdD, ICON_AdE, ICON_AdF, ICON_AdG, ICON_AdH, ICON_AdI, ICON_AdJ;
  bool checkAdmob = false, checkNative = false, checkNative_Loading = false, checkNative_Success = false,
       checkNative_Fail = false, checkNative_Pause = false, checkNative_Exit = false, checkAdIcon = false,
       checkFull_Exit = false, checkFull_Pause = false, checkFull_LevelMain = false, checkFull_SuccessFail = false;
  std::vector<std::string> Iconlist;                           // entries for the icon carousel
  std::vector<std::string> FullInst_list;                      // entries for the full-screen card
  static inline ProcessStatic<AdOrderHandler> adorderhandler;  // the ad order table

  // --- the document (document_walk.cpp)
  // Parses decrypted text, keeps it in xmlObj and runs getAdValues(). Text that is not
  // well-formed XML changes nothing; the error is returned and logged ("Configuration
  // document <xmlpath> could not be parsed: ..." when xmlpath is set), and the chain stops.
  Status Parsing_Xml(const std::string& xmldata);
  // The parse alone: replaces xmlObj, or returns the parser's error and keeps it.
  Status load_document(const std::string& xmldata);
  // Applies xmlObj for the kind in type_xml, then runs parsing_done().
  void getAdValues();
  // The walk alone, without the end-of-document step (for tools that only apply documents).
  void apply_document();
  // Replaces the order list of `ad_order` with the keywords of `order`.
  static void add_adorderHandler(int ad_order, std::string_view order);

  // --- the loader chain (loader_chain.cpp)
  // The state the start sequence sets before it loads the local document (listener, flags,
  // link keys, kind, local document path); for tools that apply documents without the chain.
  void reset_start_state();
  Routine get_onlineXmlPath(std::string xml_path);
  void get_localXmlPath(const std::string& xml_path);
  void parsing_done();
  bool isNetConnected() const;
  void start_adscallerobj();
  void show_startappadd();
  // The first ad: an Audience Network interstitial for the tier's id (an empty id counts as
  // failed without a request), then the next tier, and StartApp after the third.
  void load_fbadfirst();
  void next_fbadfirst();  // after a failed tier
  std::string get_fbid() const;

  // --- the cross-promotion catalogue (promotion_catalogue.cpp)
  // The text after the last "/" up to its last `endkey`; nothing without a "/" or `endkey`.
  static std::optional<std::string> Get_package(std::string_view getstring, std::string_view endkey);
  bool isapppresent(const std::string& app_packagename) const;
  void add_icon_inList();
  void save_Adicon();
  void save_FullInterstAd();
  Routine Load_Save_IconRoutine();
  Routine Load_Save_FullintersRoutine();
  void moreapps_Link() const;
  void rateus_Link() const;

 protected:
  void on_created() override;
  void on_started() override;

 public:
  struct CacheWalk;  // the fields one caching walk uses

 private:
  Routine cache_one_image(CacheWalk walk);
  void apply_order_attributes(const pugi::xml_node& ids);
  // Cache path of a promotion entry under a link key; nothing when the entry names no package.
  std::optional<std::string> cache_path(const std::string& entry, const std::string& link_key) const;
};

}  // namespace fps
