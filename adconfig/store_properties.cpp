/*
 * Flattens the configuration store into a list of name and value pairs, so that two snapshots can
 * be compared or printed without knowing the store's type. One call reads the listed members and
 * copies each into a variant; nothing is written back and no state is kept between calls. The
 * document kind is the one value converted on the way: the variant has no alternative for an enum,
 * so it goes through the name lookup first.
 */
#include "adconfig/store_properties.h"

namespace fps {

// The result points at a string literal, so it stays valid for the whole run and the caller must
// not free it. The spelling "Acount" follows the enumerator and ends up in the property list as a
// value.
const char* xml_type_name(XMLType kind) {
  // There is no default case, so a compiler with switch warnings on can point here when a kind is
  // added to the enum.
  switch (kind) {
    case XMLType::local:
      return "local";
    case XMLType::Acount:
      return "Acount";
    case XMLType::Global:
      return "Global";
  }
  // Reached only for a value outside the three enumerators, such as an integer cast to XMLType;
  // the caller then still gets a name and not a null pointer.
  return "local";
}

// The result is a copy: later changes to the store do not show in it. The order is fixed by the
// list below, so two results can be compared with == or position by position. Nothing ties the
// list to the store's declaration, so a new member needs its own row here.
std::vector<StoreProperty> store_properties(const ReaderXMLController& s) {
  // The member's type picks the variant alternative for each row. The kind's name is wrapped in
  // std::string explicitly, which settles on the text alternative instead of leaving a bare
  // pointer to the variant's conversion rules.
  return {
      {"xmlpath", s.xmlpath},
      {"iterateicon", s.iterateicon},
      {"iteratefullinters", s.iteratefullinters},
      {"type_xml", std::string(xml_type_name(s.type_xml))},
      {"icon_linkKey", s.icon_linkKey},
      {"fullinters_linkKey", s.fullinters_linkKey},
      {"is_ParsingDone", s.is_ParsingDone},
      {"temp_iconlink", s.temp_iconlink},
      {"temp_fullinterslink", s.temp_fullinterslink},
      {"icon_iterate", s.icon_iterate},
      {"icon_firstload", s.icon_firstload},
      {"fullinters_iterate", s.fullinters_iterate},
      {"fullinters_firstload", s.fullinters_firstload},
      {"is_Available_adscallerobj", s.is_Available_adscallerobj},
      {"firstIDcheck", s.firstIDcheck},
      {"secondIDcheck", s.secondIDcheck},
      {"Admobbanner", s.Admobbanner},
      {"AdmobRec", s.AdmobRec},
      {"AdmobInter", s.AdmobInter},
      {"AdmobVideo", s.AdmobVideo},
      {"UnityId", s.UnityId},
      {"Adcolony_AppId", s.Adcolony_AppId},
      {"AdcolonyId", s.AdcolonyId},
      {"AdcolonyIdVideo", s.AdcolonyIdVideo},
      {"CBAppId", s.CBAppId},
      {"CBSignId", s.CBSignId},
      {"ApplovinKey", s.ApplovinKey},
      {"IronSKey", s.IronSKey},
      {"FB_BannerId", s.FB_BannerId},
      {"FB_InterId", s.FB_InterId},
      {"FB_2InterId", s.FB_2InterId},
      {"FB_3InterId", s.FB_3InterId},
      {"FB_NativeId", s.FB_NativeId},
      {"FB_2NativeId", s.FB_2NativeId},
      {"FB_3NativeId", s.FB_3NativeId},
      {"FB_NativeId_Loading", s.FB_NativeId_Loading},
      {"FB_2NativeId_Loading", s.FB_2NativeId_Loading},
      {"FB_3NativeId_Loading", s.FB_3NativeId_Loading},
      {"FB_NativeId_Success", s.FB_NativeId_Success},
      {"FB_2NativeId_Success", s.FB_2NativeId_Success},
      {"FB_3NativeId_Success", s.FB_3NativeId_Success},
      {"FB_NativeId_Fail", s.FB_NativeId_Fail},
      {"FB_2NativeId_Fail", s.FB_2NativeId_Fail},
      {"FB_3NativeId_Fail", s.FB_3NativeId_Fail},
      {"FB_NativeId_Exit", s.FB_NativeId_Exit},
      {"FB_2NativeId_Exit", s.FB_2NativeId_Exit},
      {"FB_3NativeId_Exit", s.FB_3NativeId_Exit},
      {"FB_NativeId_Pause", s.FB_NativeId_Pause},
      {"FB_2NativeId_Pause", s.FB_2NativeId_Pause},
      {"FB_3NativeId_Pause", s.FB_3NativeId_Pause},
      {"FB_BannerNativeId", s.FB_BannerNativeId},
      {"FB_2BannerNativeId", s.FB_2BannerNativeId},
      {"FB_3BannerNativeId", s.FB_3BannerNativeId},
      {"StartAppId", s.StartAppId},
      {"Game_UR", s.Game_UR},
      {"Account_UR", s.Account_UR},
      {"Account_Name", s.Account_Name},
      {"Flurry_Id", s.Flurry_Id},
      {"Fullscreen_AdA", s.Fullscreen_AdA},
      {"Fullscreen_AdB", s.Fullscreen_AdB},
      {"Fullscreen_AdC", s.Fullscreen_AdC},
      {"Fullscreen_AdD", s.Fullscreen_AdD},
      {"Fullscreen_AdE", s.Fullscreen_AdE},
      {"Fullscreen_AdF", s.Fullscreen_AdF},
      {"ICON_AdA", s.ICON_AdA},
      {"ICON_AdB", s.ICON_AdB},
      {"ICON_AdC", s.ICON_AdC},
      {"ICON_AdD", s.ICON_AdD},
      {"ICON_AdE", s.ICON_AdE},
      {"ICON_AdF", s.ICON_AdF},
      {"ICON_AdG", s.ICON_AdG},
      {"ICON_AdH", s.ICON_AdH},
      {"ICON_AdI", s.ICON_AdI},
      {"ICON_AdJ", s.ICON_AdJ},
      {"checkAdmob", s.checkAdmob},
      {"checkNative", s.checkNative},
      {"checkNative_Loading", s.checkNative_Loading},
      {"checkNative_Success", s.checkNative_Success},
      {"checkNative_Fail", s.checkNative_Fail},
      {"checkNative_Pause", s.checkNative_Pause},
      {"checkNative_Exit", s.checkNative_Exit},
      {"checkAdIcon", s.checkAdIcon},
      {"checkFull_Exit", s.checkFull_Exit},
      {"checkFull_Pause", s.checkFull_Pause},
      {"checkFull_LevelMain", s.checkFull_LevelMain},
      {"checkFull_SuccessFail", s.checkFull_SuccessFail},
      {"Iconlist", s.Iconlist},
      {"FullInst_list", s.FullInst_list},
  };
}

}  // namespace fps
