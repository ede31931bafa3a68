// The document walk: what each kind of configuration document may change in the store.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "adconfig/attribute_count.h"
#include "adconfig/reader_xml_controller.h"
#include "sim/testing.h"

namespace fps {
namespace {

using Attributes = std::map<std::string, std::string>;

// Only the ampersand, the double quote and the less-than sign are replaced, since these are what
// would break a value written between double quotes. Each input character is looked at once and
// the result goes to a separate string, so the ampersand that begins an entity is never escaped a
// second time.
std::string escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      // Bytes above the ASCII range come through here one by one and unchanged, so UTF-8 text
      // keeps its encoding.
      default: out += c;
    }
  }
  return out;
}

// A document with one ADDIDs element per attribute set.
std::string document(const std::vector<Attributes>& elements) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Config>\n";
  for (const auto& attributes : elements) {
    xml += "  <ADDIDs";
    // A map gives the attributes sorted by name and without repeats, so a test that needs a
    // repeated attribute has to write its XML by hand. Names go out unescaped.
    for (const auto& [name, value] : attributes) xml += " " + name + "=\"" + escape(value) + "\"";
    xml += " />\n";
  }
  return xml + "</Config>\n";
}

// The tests drive the store by direct calls and never step a frame, so the loader chain does not
// start by itself and what changes comes from the documents a test applies. The runtime is
// declared before the store reference and therefore outlives it.
class DocumentWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Being offline matters to the tests that call Parsing_Xml: its end-of-document step then
    // finishes with the ads object and does not go on to an account document.
    rt.device().set_reachability(NetworkReachability::NotReachable);
    store = create_object("config")->add_component<ReaderXMLController>();
  }

  // Applies a document of `kind` through the walk alone.
  void apply(XMLType kind, const std::vector<Attributes>& elements) {
    // Loading only parses; the store changes in apply_document. The kind has to be set between the
    // two, because the walk reads type_xml to decide which attributes count.
    ASSERT_TRUE(store->load_document(document(elements)));
    store->type_xml = kind;
    store->apply_document();
  }
  // Spells out order list n as comma-separated names, asking for entry 0, 1, 2 and so on until
  // network_name answers "null", which is the loop's only way out. List 0 comes from
  // Inster_StartAdOrder and list 1 from Inster_GPAdOrder. An empty list gives an empty string.
  std::string order(int n) {
    std::string joined;
    for (int i = 0;; ++i) {
      std::string name = ReaderXMLController::adorderhandler->network_name(n, i);
      if (name == "null") return joined;
      joined += (i ? "," : "") + name;
    }
  }

  TestRuntime rt;
  Ref<ReaderXMLController> store;
};

TEST(LetterTest, OnWhenTheValueHoldsATAnywhere) {
  // The rule looks for a letter, not a meaning: "not" and "ten" are on because they hold a t,
  // while "1", "on" and "yes" are off for want of one. Case does not matter, and an empty value is
  // off.
  std::pair<const char*, bool> table[] = {
      {"true", true}, {"True", true}, {"TRUE", true}, {"t", true},    {"not", true}, {"ten", true},   {"false", false},
      {"0", false},   {"1", false},   {"on", false},  {"yes", false}, {"", false},   {"nope", false}, {"F", false},
  };
  // The quotes around the value make the empty row visible in a failure message.
  for (const auto& [value, on] : table) EXPECT_EQ(letter_test(value), on) << "'" << value << "'";
}

// One document of every kind, with every group of attributes, applied after a local
// document; the table says which groups each kind may change.
TEST_F(DocumentWalkTest, EachKindChangesOnlyItsGroups) {
  // Each flag stands for a group of attributes and is checked through one member of it:
  // CheckNative, FbInter_ID, GO_UR, Inster_GPAdOrder and PakgeA.
  struct Case {
    XMLType kind;
    bool switches, ids, addresses, orders, promotions;
  } cases[] = {
      {XMLType::local, true, true, true, true, true},
      {XMLType::Acount, false, false, false, true, true},
      {XMLType::Global, true, true, true, true, true},
  };
  // Every value differs from its partner in the next document, so each check tells which document
  // supplied it. CheckNative is written out as "false" because an absent switch keeps its old
  // value, and the "true" left by an earlier case would otherwise survive the reset.
  Attributes base{{"CheckNative", "false"},
                  {"FbInter_ID", "base-fb"},
                  {"GO_UR", "http://base/g"},
                  {"Inster_GPAdOrder", "admob"},
                  {"PakgeA", "http://x/base.a.png"}};
  // CheckAdmb is on here because a global document's order lists are ignored without it. The local
  // and account cases do not depend on it.
  Attributes next{{"CheckNative", "true"},    {"CheckAdmb", "true"},         {"FbInter_ID", "next-fb"},
                  {"GO_UR", "http://next/g"}, {"Inster_GPAdOrder", "cb,fb"}, {"PakgeA", "http://x/next.a.png"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    // A local document may change all five groups, so applying the base again wipes out what the
    // previous case left in the shared store.
    apply(XMLType::local, {base});
    apply(c.kind, {next});
    EXPECT_EQ(store->checkNative, c.switches);
    EXPECT_EQ(store->FB_InterId, c.ids ? "next-fb" : "base-fb");
    EXPECT_EQ(store->Game_UR, c.addresses ? "http://next/g" : "http://base/g");
    EXPECT_EQ(order(1), c.orders ? "cb,fb" : "admob");
    EXPECT_EQ(store->ICON_AdA, c.promotions ? "http://x/next.a.png" : "http://x/base.a.png");
  }
}

TEST_F(DocumentWalkTest, CheckAdmbIsForcedOffLocallyIgnoredByTheAccountAndReadGlobally) {
  // Before each of the first two documents the switch is set to true by hand. The local document
  // says "true" and still yields false, which shows the forcing; the account document says "false"
  // and the switch stays true, which shows that the attribute is not read.
  store->checkAdmob = true;
  apply(XMLType::local, {{{"CheckAdmb", "true"}}});
  EXPECT_FALSE(store->checkAdmob);
  store->checkAdmob = true;
  apply(XMLType::Acount, {{{"CheckAdmb", "false"}}});
  EXPECT_TRUE(store->checkAdmob);
  apply(XMLType::Global, {{{"CheckAdmb", "no"}}});
  EXPECT_FALSE(store->checkAdmob);
  apply(XMLType::Global, {{{"CheckAdmb", "True"}}});
  EXPECT_TRUE(store->checkAdmob);
}

TEST_F(DocumentWalkTest, GlobalOrdersApplyOnlyWhenItsCheckAdmbIsOn) {
  // An account document's orders need no CheckAdmb. The "fb" it leaves in list 0 is the mark that
  // shows whether a later global document got through.
  apply(XMLType::Acount, {{{"Inster_StartAdOrder", "fb"}}});
  apply(XMLType::Global, {{{"Inster_StartAdOrder", "cb"}}});  // no CheckAdmb
  EXPECT_EQ(order(0), "fb");
  // "off" holds no t, so the letter test counts it as off and the order list is skipped just as
  // when the attribute is absent.
  apply(XMLType::Global, {{{"CheckAdmb", "off"}, {"Inster_StartAdOrder", "cb"}}});
  EXPECT_EQ(order(0), "fb");
  apply(XMLType::Global, {{{"CheckAdmb", "true"}, {"Inster_StartAdOrder", "cb"}}});
  EXPECT_EQ(order(0), "cb");
  EXPECT_EQ(order(3), "unity,admob,adcolony,applovin");  // absent: its default
}

TEST_F(DocumentWalkTest, AbsentAttributesLeaveSwitchesEmptyTextsAndDefaultOrders) {
  // Fills one attribute of each sort, a switch, an id, an order list and an image address, so that
  // the next document has something to clear or to leave alone.
  apply(XMLType::local, {{{"CheckFull_Pause", "true"},
                          {"Unity_ID", "unity-1"},
                          {"Inster_ExitAdOrder", "cb"},
                          {"FULAdB", "http://x/b.png"}}});
  // The inner braces make one element without attributes. A document with no ADDIDs element at all
  // would leave the walk nothing to apply, and the texts would stay.
  apply(XMLType::local, {{}});
  EXPECT_TRUE(store->checkFull_Pause);
  EXPECT_EQ(store->UnityId, "");
  EXPECT_EQ(store->Fullscreen_AdB, "");
  // A list that is not named falls back to its own default and does not keep the earlier order.
  // The defaults differ: list 2 has three networks, and list 3 ends with applovin.
  EXPECT_EQ(order(0), "admob,unity,fb,adcolony");
  EXPECT_EQ(order(1), "fb,unity,admob,adcolony");
  EXPECT_EQ(order(2), "unity,fb,adcolony");
  EXPECT_EQ(order(3), "unity,admob,adcolony,applovin");
}

// A global document replaces the ids and addresses as a whole and does not patch them: whatever
// should survive has to be repeated in it. Here Unity_ID and AO_UR come from the local document
// and are both emptied by a global one that names only StartApp_ID.
TEST_F(DocumentWalkTest, AGlobalDocumentWithoutAnIdEmptiesIt) {
  apply(XMLType::local, {{{"Unity_ID", "unity-1"}, {"AO_UR", "http://a"}}});
  apply(XMLType::Global, {{{"StartApp_ID", "sa"}}});
  EXPECT_EQ(store->UnityId, "");
  EXPECT_EQ(store->Account_UR, "");
  EXPECT_EQ(store->StartAppId, "sa");
}

// Each id gets a value built from its own attribute name, such as v-GO_UR for GO_UR, so two
// properties filled from each other's attributes would both fail.
TEST_F(DocumentWalkTest, EverySwitchAndIdAttributeReachesItsProperty) {
  Attributes all;
  // These names stand in the same order as the properties in the array of results further down.
  // The shared index only picks the name for the failure message, so a new switch has to go in the
  // same place in both.
  const char* switches[] = {"CheckNative",         "CheckNative_Load", "CheckNative_Comp", "CheckNative_fail",
                            "CheckNative_Pause",   "CheckNative_Exit", "CheckFull_Exit",   "CheckFull_Pause",
                            "CheckFull_LevelMain", "CheckFull_SFail"};
  for (const char* name : switches) all[name] = "t";
  // Pairs an attribute with a pointer to the member it fills. The two names often differ: the
  // attributes ending in Comp fill the Success members, and GO_UR fills Game_UR. A new id
  // attribute needs a row here to be covered.
  std::pair<const char*, std::string ReaderXMLController::*> ids[] = {
      {"AdmbBan_ID", &ReaderXMLController::Admobbanner},
      {"AdmbRec_ID", &ReaderXMLController::AdmobRec},
      {"AdmbInter_ID", &ReaderXMLController::AdmobInter},
      {"AdmbVideo_ID", &ReaderXMLController::AdmobVideo},
      {"Unity_ID", &ReaderXMLController::UnityId},
      {"AdcolonyApp_ID", &ReaderXMLController::Adcolony_AppId},
      {"Adcolony_ID", &ReaderXMLController::AdcolonyId},
      {"Adcolony_VideoID", &ReaderXMLController::AdcolonyIdVideo},
      {"IrnS_ID", &ReaderXMLController::IronSKey},
      {"ApplovinKey_ID", &ReaderXMLController::ApplovinKey},
      {"CBApp_ID", &ReaderXMLController::CBAppId},
      {"CBSign_ID", &ReaderXMLController::CBSignId},
      {"StartApp_ID", &ReaderXMLController::StartAppId},
      {"Flurry_ID", &ReaderXMLController::Flurry_Id},
      {"GO_UR", &ReaderXMLController::Game_UR},
      {"AO_UR", &ReaderXMLController::Account_UR},
      {"AO_N", &ReaderXMLController::Account_Name},
      {"FbBaner_ID", &ReaderXMLController::FB_BannerId},
      {"FbInter_ID", &ReaderXMLController::FB_InterId},
      {"FbInterN_ID", &ReaderXMLController::FB_2InterId},
      {"FbInterN2_ID", &ReaderXMLController::FB_3InterId},
      {"FbNative_ID", &ReaderXMLController::FB_NativeId},
      {"FbNativeN_ID", &ReaderXMLController::FB_2NativeId},
      {"FbNativeN2_ID", &ReaderXMLController::FB_3NativeId},
      {"FbNative_ID_Loading", &ReaderXMLController::FB_NativeId_Loading},
      {"FbNativeN_ID_Loading", &ReaderXMLController::FB_2NativeId_Loading},
      {"FbNativeN2_ID_Loading", &ReaderXMLController::FB_3NativeId_Loading},
      {"FbNative_ID_Comp", &ReaderXMLController::FB_NativeId_Success},
      {"FbNativeN_ID_Comp", &ReaderXMLController::FB_2NativeId_Success},
      {"FbNativeN2_ID_Comp", &ReaderXMLController::FB_3NativeId_Success},
      {"FbNative_ID_Fail", &ReaderXMLController::FB_NativeId_Fail},
      {"FbNativeN_ID_Fail", &ReaderXMLController::FB_2NativeId_Fail},
      {"FbNativeN2_ID_Fail", &ReaderXMLController::FB_3NativeId_Fail},
      {"FbNative_ID_Pause", &ReaderXMLController::FB_NativeId_Pause},
      {"FbNativeN_ID_Pause", &ReaderXMLController::FB_2NativeId_Pause},
      {"FbNativeN2_ID_Pause", &ReaderXMLController::FB_3NativeId_Pause},
      {"FbNative_ID_Exit", &ReaderXMLController::FB_NativeId_Exit},
      {"FbNativeN_ID_Exit", &ReaderXMLController::FB_2NativeId_Exit},
      {"FbNativeN2_ID_Exit", &ReaderXMLController::FB_3NativeId_Exit},
      {"Fb_Banr_Native_ID", &ReaderXMLController::FB_BannerNativeId},
      {"Fb_Banr_NativeN_ID", &ReaderXMLController::FB_2BannerNativeId},
      {"Fb_Banr_NativeN2_ID", &ReaderXMLController::FB_3BannerNativeId},
  };
  for (const auto& [name, property] : ids) all[name] = std::string("v-") + name;
  // The global kind is used because it may change both the switches and the ids in one pass; an
  // account document would leave all of them as they were.
  apply(XMLType::Global, {all});
  // The member pointer is applied to the raw pointer taken from the reference.
  for (const auto& [name, property] : ids) EXPECT_EQ(store.get()->*property, std::string("v-") + name) << name;
  bool on[] = {store->checkNative,          store->checkNative_Loading, store->checkNative_Success,
               store->checkNative_Fail,     store->checkNative_Pause,   store->checkNative_Exit,
               store->checkFull_Exit,       store->checkFull_Pause,     store->checkFull_LevelMain,
               store->checkFull_SuccessFail};
  for (std::size_t i = 0; i < std::size(on); ++i) EXPECT_TRUE(on[i]) << switches[i];
}

// One attribute, three readings. A local document forces the switch off whatever it says, an
// account document can only turn it on, and a global one can turn it on or off, or leave it alone
// when the value is like "false".
TEST_F(DocumentWalkTest, CheckAdIconPerKind) {
  struct Case {
    XMLType kind;
    std::string value;
    bool before;
    bool after;
    std::string first_icon;  // first entry of the icon list afterwards, "" when empty
  } cases[] = {
      {XMLType::local, "true", true, false, "http://x/old.a.png"},   // forced off, lists untouched
      {XMLType::Acount, "true", false, true, "http://x/new.a.png"},  // on, lists rebuilt
      {XMLType::Acount, "false", false, false, "http://x/old.a.png"},
      {XMLType::Acount, "no", true, true, "http://x/old.a.png"},  // an account cannot turn it off
      {XMLType::Global, "True", false, true, "http://x/new.a.png"},
      {XMLType::Global, "no", true, false, ""},                      // off, icon list emptied
      {XMLType::Global, "false", true, true, "http://x/old.a.png"},  // neither letter: no change
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value + " kind " + std::to_string(static_cast<int>(c.kind)));
    // The cases share one store, so the switch and both lists are set afresh each time. The old
    // addresses differ from the new ones, which tells a rebuilt list from an untouched one.
    store->checkAdIcon = c.before;
    store->Iconlist = {"http://x/old.a.png"};
    store->FullInst_list = {"http://x/full.b.png"};
    // Both image addresses are present in every case, so a list that keeps its old entry does so
    // because of the switch and not for lack of a new address.
    apply(c.kind, {{{"CheckAdIcon", c.value}, {"PakgeA", "http://x/new.a.png"}, {"FULAdB", "http://x/new.b.png"}}});
    EXPECT_EQ(store->checkAdIcon, c.after);
    // The emptiness test comes first because front() on an empty vector is undefined.
    EXPECT_EQ(store->Iconlist.empty() ? "" : store->Iconlist.front(), c.first_icon);
  }
}

TEST_F(DocumentWalkTest, GlobalNoEmptiesTheIconListButKeepsTheFullScreenList) {
  // An account document that turns the icons on rebuilds both lists, here with one entry each. The
  // two assertions that follow stop the test if that fails, since the emptying checked later would
  // then prove nothing.
  apply(XMLType::Acount,
        {{{"CheckAdIcon", "true"}, {"PakgeA", "http://x/a.one.png"}, {"FULAdB", "http://x/b.two.png"}}});
  ASSERT_EQ(store->Iconlist, (std::vector<std::string>{"http://x/a.one.png"}));
  ASSERT_EQ(store->FullInst_list, (std::vector<std::string>{"http://x/b.two.png"}));
  // The capital N shows that the case of the value does not matter for turning off either.
  apply(XMLType::Global, {{{"CheckAdIcon", "No"}}});
  EXPECT_TRUE(store->Iconlist.empty());
  EXPECT_EQ(store->FullInst_list.size(), 1u);
  EXPECT_FALSE(store->checkAdIcon);
}

TEST_F(DocumentWalkTest, AnAccountDocumentCannotMoveTheChainOrChangeIds) {
  apply(XMLType::local, {{{"GO_UR", "http://local/g"}, {"AO_UR", "http://local/a"}, {"FbInter_ID", "fb"}}});
  // The account document tries all three: a new address for the global document, another id and a
  // switch. The switch was never set before, so it has to read false afterwards.
  apply(XMLType::Acount, {{{"GO_UR", "http://account/g"}, {"FbInter_ID", "other"}, {"CheckFull_Exit", "true"}}});
  EXPECT_EQ(store->Game_UR, "http://local/g");
  EXPECT_EQ(store->FB_InterId, "fb");
  EXPECT_FALSE(store->checkFull_Exit);
}

TEST_F(DocumentWalkTest, ALaterADDIDsElementWinsAndBothRebuildTheOrders) {
  // Each element is applied in full, as if it were a document of its own. The second one therefore
  // not only overrides Unity_ID but also sends list 1, which it does not name, back to its
  // default.
  apply(XMLType::local, {{{"Unity_ID", "first"}, {"Inster_GPAdOrder", "cb"}, {"CheckNative", "true"}},
                         {{"Unity_ID", "second"}, {"Inster_StartAdOrder", "irns"}}});
  EXPECT_EQ(store->UnityId, "second");
  EXPECT_TRUE(store->checkNative);                 // set by the first element; the second has no opinion
  EXPECT_EQ(order(1), "fb,unity,admob,adcolony");  // the second element defaulted it again
  EXPECT_EQ(order(0), "irns");
  // Rebuilt lists move to the end of the table, in the order they were rebuilt.
  const auto& rows = ReaderXMLController::adorderhandler->instance.ad_list;
  // Front and back belong to lists 0 and 3, so in the last pass list 0 was rebuilt first and list
  // 3 last.
  EXPECT_EQ(rows.front().AdOrder, 0);
  EXPECT_EQ(rows.back().AdOrder, 3);
}

TEST_F(DocumentWalkTest, ValuesAreTakenAsTheParserGivesThemAndOnlyDirectChildrenCount) {
  // The nested and the lower-case element both follow the valid one. Since a later element wins,
  // the id would read "nested" or "lower" if either were taken. The root's name plays no part, the
  // spaces at both ends of the value stay, and the entity is decoded.
  std::string xml =
      "<anything><ADDIDs Unity_ID=\" id &amp; more \" AdmbInter_ID=\"caf\xc3\xa9\"/>"
      "<group><ADDIDs Unity_ID=\"nested\"/></group><addids Unity_ID=\"lower\"/></anything>";
  ASSERT_TRUE(store->load_document(xml));
  // The raw text does not fit the helper, which builds its own document, so the kind is set by
  // hand here, again before the walk.
  store->type_xml = XMLType::local;
  store->apply_document();
  EXPECT_EQ(store->UnityId, " id & more ");
  EXPECT_EQ(store->AdmobInter, "caf\xc3\xa9");
}

TEST_F(DocumentWalkTest, TextThatIsNotXmlChangesNothingAndEndsTheChain) {
  store->UnityId = "kept";
  // Most of these hold a readable Unity_ID, some of them ahead of the error, so a reader that
  // applied what it had parsed so far would change the id.
  const char* broken[] = {
      "",
      "not xml",
      "<a><ADDIDs Unity_ID=\"x\"></a>",
      "<a Unity_ID='1'",
      "<a><ADDIDs Unity_ID=\"x\"/></a><b/>",             // two root elements
      "<a><ADDIDs Unity_ID=\"x\" Unity_ID=\"y\"/></a>",  // a repeated attribute
      "<a><ADDIDs Unity_ID=\"x & y\"/></a>",             // a bare ampersand
      "<a><ADDIDs Unity_ID=\"&nope;\"/></a>",            // an undefined entity
      "<a><ADDIDs Unity_ID=\"x<y\"/></a>",               // "<" in a value
      "<a><ADDIDs Unity_ID=\"x\"/></a>trailing text",
      "leading text<a><ADDIDs Unity_ID=\"x\"/></a>",
      "<!DOCTYPE a [<!ENTITY e \"boom\">]><a><ADDIDs Unity_ID=\"&e;\"/></a>",  // entities refused
  };
  for (const char* text : broken) {
    // Parsing_Xml runs the whole step: parse, walk, end of document. A parse error has to come
    // back before the walk begins.
    Status parsed = store->Parsing_Xml(text);
    EXPECT_FALSE(parsed) << text;
    EXPECT_NE(parsed.error().find("configuration document is not"), std::string::npos) << parsed.error();
  }
  // One check after the loop is enough, as nothing in the loop sets the id back to "kept".
  EXPECT_EQ(store->UnityId, "kept");
  EXPECT_FALSE(store->is_Available_adscallerobj);  // the end-of-document step never ran
}

TEST_F(DocumentWalkTest, WellFormedTextBeyondALimitIsRefusedByNameNotCalledMalformed) {
  store->UnityId = "kept";
  // The 300 inner elements reach level 301, beyond the 256 allowed. The ADDIDs element itself is a
  // direct child of the root, so the walk would find it if depth were not judged first.
  std::string deep = "<a>";
  for (int i = 0; i < 300; ++i) deep += "<n>";
  for (int i = 0; i < 300; ++i) deep += "</n>";
  deep += "<ADDIDs Unity_ID=\"deep\"/></a>";
  // The value alone is 8 x 1,048,576 = 8,388,608 bytes, exactly 8 MiB; the tags around it carry
  // the document over the limit.
  const std::string large = "<a><ADDIDs Unity_ID=\"" + std::string(8 << 20, 'v') + "\"/></a>";
  struct Case {
    const char* name;
    std::string text;
    std::string says;
  } cases[] = {
      {"nested 300 deep", deep, "configuration document is refused: its elements nest deeper than 256 levels"},
      {"over the document limit", large, "configuration document is larger than 8 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Status parsed = store->Parsing_Xml(c.text);
    ASSERT_FALSE(parsed);
    EXPECT_NE(parsed.error().find(c.says), std::string::npos) << parsed.error();
    // Such a text is valid XML, and the message must not send someone looking for a syntax error.
    EXPECT_EQ(parsed.error().find("not well-formed"), std::string::npos) << parsed.error();
  }
  EXPECT_EQ(store->UnityId, "kept");
}

// The strict reader keeps one parser per thread and remembers recent verdicts; a read must
// not carry anything into the next one.
TEST_F(DocumentWalkTest, EachReadIsJudgedAloneWhateverWasReadBefore) {
  const std::string good = document({{{"Unity_ID", "good"}}});
  const std::string broken = "<a>\n<ADDIDs Unity_ID=\"x\"></a>";
  std::string many_names = "<a>";  // more distinct names than the parser's dictionary keeps
  for (int i = 0; i < 6000; ++i) many_names += "<n" + std::to_string(i) + "/>";
  many_names += "</a>";

  // This error, from the first read of the broken text, is the reference that every later read of
  // it is compared with, including those in other threads.
  Status first = store->load_document(broken);
  ASSERT_FALSE(first);
  EXPECT_NE(first.error().find("(line 2)"), std::string::npos) << first.error();
  EXPECT_TRUE(store->load_document(good));
  Status again = store->load_document(broken);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), first.error());
  // Reading this between the others checks that good and broken texts get the same verdicts after
  // so many names as before.
  EXPECT_TRUE(store->load_document(many_names));
  EXPECT_TRUE(store->load_document(good));
  EXPECT_EQ(store->load_document(broken).error(), first.error());

  // Threads reading at once each get their own verdicts.
  std::vector<std::thread> readers;
  // Several threads may add to this at once, hence the atomic. The threads only count; the verdict
  // is checked once they have all been joined.
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&] {
      // Each thread has a runtime and a store of its own. What they share, the two texts and the
      // reference error, is only read.
      TestRuntime own;
      auto reader = create_object("config")->add_component<ReaderXMLController>();
      for (int i = 0; i < 50; ++i) {
        // A good and a broken read alternate 50 times in each of 4 threads, 200 rounds in all. A
        // round counts as wrong once, and the broken text is not read if the good one was refused.
        if (!reader->load_document(good) || reader->load_document(broken).error() != first.error()) ++wrong;
      }
    });
  }
  // Joining comes before the locals captured by reference go out of scope; destroying a thread
  // that is still joinable would end the process.
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(wrong, 0);
}

// `count` attributes on one ADDIDs element besides Unity_ID.
std::string with_attributes(std::size_t count) {
  Attributes attributes{{"Unity_ID", "many"}};
  // Unity_ID adds one to the total, so 127 extras make an element of 128. With an equals sign in
  // each value those extras hold 254 of them, yet the element has to be accepted: attributes are
  // counted, not equals signs.
  for (std::size_t i = 0; i < count; ++i) attributes["Extra" + std::to_string(i)] = "a=b";  // "=" inside a value
  return document({attributes});
}

// An order list of `entries` keywords.
std::string with_order(std::size_t entries) {
  // The first entry is already there, so the loop adds one fewer than asked for. The repeated fb
  // counts each time, which is how two distinct names make a list of 65.
  std::string order = "unity";
  for (std::size_t i = 1; i < entries; ++i) order += ",fb";
  return document({{{"Unity_ID", "long"}, {"Video_AdOrder", order}}});
}

TEST_F(DocumentWalkTest, AnElementWithTooManyAttributesOrAnOverlongOrderListIsRefusedBeforeItIsApplied) {
  // 500 attributes are far beyond the limit, but the tag is placed inside an XML comment, where it
  // is no element at all.
  std::string many_in_one_tag = "<ADDIDs";
  for (int i = 0; i < 500; ++i) many_in_one_tag += " A" + std::to_string(i) + "=''";
  many_in_one_tag += "/>";
  // The limits come from constants while the expected messages spell out 128, 129, 64 and 65 or
  // their line, so changing a limit means changing these texts too.
  struct Case {
    const char* name;
    std::string text;
    std::string says;  // empty: accepted
  } cases[] = {
      {"128 attributes", with_attributes(kMaxAttributesPerElement - 1), ""},
      {"129 attributes", with_attributes(kMaxAttributesPerElement),
       "configuration document is refused: an element on line 3 holds more than 128 attributes"},
      {"attributes in a comment do not count",
       "<Config><!-- " + many_in_one_tag + " --><ADDIDs Unity_ID=\"c\"/></Config>", ""},
      {"an order of 64 entries", with_order(kMaxOrderEntries), ""},
      {"an order of 65 entries", with_order(kMaxOrderEntries + 1),
       "configuration document is refused: its Video_AdOrder lists 65 networks, more than 64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset for each case, because an accepted document overwrites the mark with its own id.
    store->UnityId = "kept";
    store->type_xml = XMLType::local;
    Status parsed = store->Parsing_Xml(c.text);
    if (c.says.empty()) {
      EXPECT_TRUE(parsed) << parsed.error();
      EXPECT_NE(store->UnityId, "kept");
    } else {
      ASSERT_FALSE(parsed);
      // The whole message is compared here, not a part of it.
      EXPECT_EQ(parsed.error(), c.says);
      EXPECT_EQ(store->UnityId, "kept");
    }
  }
}

TEST_F(DocumentWalkTest, ADocumentWithoutADDIDsStillEndsWithTheEndOfDocumentStep) {
  // The Other element carries a Unity_ID to show that the element's name decides, not the
  // attribute's.
  ASSERT_TRUE(store->Parsing_Xml("<Config><Other Unity_ID=\"x\"/></Config>"));
  EXPECT_EQ(store->UnityId, "");
  // Offline after the local document: the ads object is made (here: no template, logged).
  EXPECT_TRUE(store->is_Available_adscallerobj);
}

}  // namespace
}  // namespace fps
