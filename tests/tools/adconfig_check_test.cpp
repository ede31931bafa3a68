// adconfig check: a chain of documents applied as the game applies them, and its report.

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "adconfig/reader_xml_controller.h"
#include "adconfig/string_cipher.h"
#include "runtime/testing.h"
#include "runtime/testing_programs.h"
#include "tests/tools/adconfig_tool.h"

namespace fps {
namespace {

namespace fs = std::filesystem;
using namespace adconfig_test;

// Runs the tool's check command on documents that are either the shipped samples or written into a
// temporary folder, and reads back its exit code and output. Each test has a fixture, and so a
// folder, of its own.
class AdconfigCheck : public ::testing::Test {
 protected:
  // Writes a plain document into the test's folder and returns its path.
  std::string plain(const std::string& name, const std::map<std::string, std::string>& attributes) {
    std::string path = folder.path() + "/" + name;
    write_bytes(path, document(attributes));
    return path;
  }
  // Puts the command and its options in front of the caller's arguments, so those may hold both
  // files and further options. A failed run is only an EXPECT here, because an ASSERT returns
  // without a value and cannot stand in a function that returns Json.
  Json check_json(std::vector<std::string> args) {
    args.insert(args.begin(), {"check", "--plain", "--json"});
    ToolRun run = run_tool(args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return parse_json(run.out);
  }

  TempFolder folder;
};

// Without --kind the place decides how a file is applied: first local, second account, third
// global. Most expected values are read from the sample files, so that changing an id there does
// not break the test.
TEST_F(AdconfigCheck, TheSampleChainEndsWithTheGlobalDocumentsValues) {
  Json store = check_json({sample("local.xml"), sample("account.xml"), sample("global.xml")});
  ASSERT_TRUE(store.is_object());
  // The global document replaces ids and switches and, with CheckAdmb on, the order table.
  EXPECT_EQ(store["AdmobInter"], sample_attribute("global.xml", "AdmbInter_ID"));
  // Without this difference the check above would also pass if the global document had never been
  // applied.
  EXPECT_NE(store["AdmobInter"], sample_attribute("local.xml", "AdmbInter_ID"));
  EXPECT_EQ(store["UnityId"], sample_attribute("global.xml", "Unity_ID"));
  EXPECT_EQ(store["Flurry_Id"], sample_attribute("global.xml", "Flurry_ID"));
  EXPECT_EQ(store["Account_UR"], "http://127.0.0.1:8642/account.txt");
  EXPECT_EQ(store["Game_UR"], "http://127.0.0.1:8642/global.txt");
  EXPECT_EQ(store["type_xml"], "Global");
  EXPECT_EQ(store["checkAdmob"], true);
  EXPECT_EQ(store["checkAdIcon"], true);
  EXPECT_EQ(store["checkFull_Pause"], true);
  EXPECT_EQ(store["checkFull_Exit"], false);
  EXPECT_EQ(store["iterateicon"], 0);
  // Turns the flat rows of the table into one comma-separated string for each list number, the
  // form in which the attributes give them.
  std::map<int, std::string> orders = order_strings(store["adorder"]);
  EXPECT_EQ(orders[0], sample_attribute("global.xml", "Inster_StartAdOrder"));
  EXPECT_EQ(orders[1], sample_attribute("global.xml", "Inster_GPAdOrder"));
  EXPECT_EQ(orders[2], sample_attribute("global.xml", "Inster_ExitAdOrder"));
  EXPECT_EQ(orders[3], sample_attribute("global.xml", "Video_AdOrder"));
  // A row is list number, keyword and position: list 0 starts with admob at position 0.
  EXPECT_EQ(store["adorder"].at(0), Json::array({0, "admob", 0}));
  // The lists come from the global entries: every icon entry and FULAdA, then FULAdB.. .
  Json icons = Json::array();
  for (const char* name : {"PakgeA", "PakgeB", "PakgeC", "PakgeD", "FULAdA"}) {
    icons.push_back(sample_attribute("global.xml", name));
  }
  // Arrays compare element by element, so the order of the entries is checked as well as their
  // presence.
  EXPECT_EQ(store["Iconlist"], icons);
  EXPECT_EQ(store["FullInst_list"],
            Json::array({sample_attribute("global.xml", "FULAdB"), sample_attribute("global.xml", "FULAdC")}));
}

TEST_F(AdconfigCheck, JsonStartsFromTheStateTheGameStartsFrom) {
  // Values the game holds after its start sequence and the sample chain, written out here
  // rather than taken from the tool's own property list.
  Json got = check_json({sample("local.xml"), sample("account.xml"), sample("global.xml")});
  struct Expected {
    const char* name;
    // A Json value lets one table hold both strings and booleans, and the comparison tells false
    // from "false".
    Json value;
  } expected[] = {
      {"icon_linkKey", "#icon"},
      {"fullinters_linkKey", "%fulladd"},
      {"type_xml", "Global"},
      {"icon_iterate", false},
      {"fullinters_firstload", false},
      {"is_Available_adscallerobj", false},
      {"UnityId", sample_attribute("global.xml", "Unity_ID")},
      {"AdmobInter", sample_attribute("global.xml", "AdmbInter_ID")},
      {"checkAdmob", true},
  };
  for (const Expected& e : expected) {
    EXPECT_EQ(got[e.name], e.value) << e.name;
  }
  // The local document's path is the one the start sequence reads.
  const std::string xmlpath = got["xmlpath"].get<std::string>();
  EXPECT_GT(xmlpath.size(), std::string("/Data.xml").size());
  // "/Data.xml" is 9 characters long, so this is the tail of the path; the size check before it
  // also demands a folder in front.
  EXPECT_EQ(xmlpath.substr(xmlpath.size() - 9), "/Data.xml");
  EXPECT_TRUE(got["adorder"].is_array());
}

// The keywords after null stay out of play although they are written in the attribute, so the
// report has to mark the null row. In "admob,null,fb" it stands at position 1 of list 1; a lone
// "null" is at position 0 of list 3.
TEST_F(AdconfigCheck, AnOrderEndsAtItsFirstNull) {
  std::string doc = plain("doc.xml", {{"Inster_GPAdOrder", "admob,null,fb"}, {"Video_AdOrder", "null"}});
  ToolRun run = run_tool({"check", "--plain", doc});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // order_row looks a row up by list number and quoted keyword and gives the rest of it: the
  // position, then any remark.
  EXPECT_EQ(order_row(run.out, "1  \"admob\""), "0") << run.out;
  EXPECT_EQ(order_row(run.out, "1  \"null\""), "1   <- ends the list: later keywords are never tried") << run.out;
  EXPECT_EQ(order_row(run.out, "3  \"null\""), "0   <- ends the list: later keywords are never tried") << run.out;
}

// An Audience Network placement with an empty tier id gets one warning naming the empty
// ones: the game never requests an empty id. The shipped chain has every tier filled.
TEST_F(AdconfigCheck, AnEmptyTierIdIsWarnedAbout) {
  const std::string warning = "warning: empty tier id FB_2InterId: the game counts that tier as failed";
  // Only the middle one of the three interstitial tiers is empty, so the warning must name
  // FB_2InterId alone.
  std::string doc = plain("doc.xml", {{"FbInter_ID", "a"}, {"FbInterN_ID", ""}, {"FbInterN2_ID", "c"}});
  ToolRun run = run_tool({"check", "--plain", doc});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find(warning), std::string::npos) << run.out;
  // The document gives no native ids at all. Missing ones count as empty, and the three are
  // gathered in one warning.
  EXPECT_NE(run.out.find("warning: empty tier id FB_NativeId, FB_2NativeId, FB_3NativeId:"), std::string::npos)
      << run.out;
  ToolRun json = run_tool({"check", "--plain", "--json", doc});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_TRUE(parse_json(json.out).is_object());  // standard output stays one JSON object
  // With --json the warning moves to standard error, behind the tool's name.
  EXPECT_NE(json.err.find("adconfig: " + warning), std::string::npos) << json.err;

  ToolRun shipped = run_tool({"check", "--plain", sample("local.xml"), sample("account.xml"), sample("global.xml")});
  ASSERT_EQ(shipped.exit_code, 0) << shipped.err;
  EXPECT_EQ(shipped.out.find("warning:"), std::string::npos) << shipped.out;
}

TEST_F(AdconfigCheck, ItsScratchFolderComesFromTmpdirAndIsRemoved) {
  // A temporary folder that cannot be made is an error to report, not a crash.
  ToolRun broken = run_tool({"check", "--plain", sample("local.xml")}, {{"TMPDIR", folder.path() + "/none"}});
  expect_one_line_failure(broken, "no temporary folder");
  EXPECT_NE(broken.err.find("cannot create a temporary folder: "), std::string::npos) << broken.err;

  const std::string scratch = folder.path() + "/tmp";
  fs::create_directory(scratch);
  ToolRun run = run_tool({"check", "--plain", sample("local.xml")}, {{"TMPDIR", scratch}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The test made this folder empty and gave it to the tool alone, so anything found here would be
  // left over from the run.
  EXPECT_TRUE(fs::is_empty(scratch));
}

TEST_F(AdconfigCheck, InstalledAppsAreLeftOutOfThePromotionLists) {
  const std::string zombie = sample_attribute("global.xml", "PakgeB");
  const std::string airstrike = sample_attribute("global.xml", "FULAdB");
  // The --installed list below spells the package names out, so these asserts first tie them to
  // the two sample entries it is meant to remove.
  ASSERT_NE(zombie.find("com.ironcladmobile.zombiefrontier.png"), std::string::npos);
  ASSERT_NE(airstrike.find("com.ironcladmobile.airstrike.png"), std::string::npos);
  const std::vector<std::string> chain{sample("local.xml"), sample("account.xml"), sample("global.xml")};

  Json all = check_json(chain);
  std::vector<std::string> args{"--installed", "com.ironcladmobile.zombiefrontier,com.ironcladmobile.airstrike"};
  args.insert(args.end(), chain.begin(), chain.end());
  Json installed = check_json(args);

  Json icons = all["Iconlist"];
  // The expected list is the full one less a single entry, which also checks that the others keep
  // their order.
  icons.erase(std::find(icons.begin(), icons.end(), Json(zombie)));
  EXPECT_EQ(installed["Iconlist"], icons);
  Json cards = all["FullInst_list"];
  cards.erase(std::find(cards.begin(), cards.end(), Json(airstrike)));
  EXPECT_EQ(installed["FullInst_list"], cards);
  // The entries themselves are kept as read.
  EXPECT_EQ(installed["ICON_AdB"], zombie);
}

// The two documents disagree on every attribute they share, so each value in the store shows which
// one it came from. CheckAdmb stands in the account document alone, and the switch must stay off.
TEST_F(AdconfigCheck, AnAccountDocumentsIdsSwitchesAndAddressesAreIgnored) {
  std::string local = plain("local.xml", {{"Unity_ID", "local-unity"},
                                          {"CheckNative", "false"},
                                          {"GO_UR", "http://127.0.0.1:8642/global.txt"},
                                          {"Inster_GPAdOrder", "fb,admob"}});
  std::string account = plain("account.xml", {{"Unity_ID", "account-unity"},
                                              {"CheckNative", "true"},
                                              {"CheckAdmb", "true"},
                                              {"GO_UR", "http://127.0.0.1:9/elsewhere.txt"},
                                              {"Inster_GPAdOrder", "cb"}});
  Json store = check_json({local, account});
  EXPECT_EQ(store["UnityId"], "local-unity");
  EXPECT_EQ(store["checkNative"], false);
  EXPECT_EQ(store["checkAdmob"], false);
  EXPECT_EQ(store["Game_UR"], "http://127.0.0.1:8642/global.txt");
  // The order table is the account's, with defaults where it gives none.
  std::map<int, std::string> orders = order_strings(store["adorder"]);
  // Replaced as a whole, not merged: nothing of the local "fb,admob" is left behind "cb".
  EXPECT_EQ(orders[1], "cb");
  // Neither document sets list 0, so it holds the default order.
  EXPECT_EQ(orders[0], "admob,unity,fb,adcolony");
}

// A local document sets ids and orders but leaves both switches tested here off. An account
// document sets orders and the icon switch, but no ids and not CheckAdmb. A global document sets
// ids and switches, and fills the order table only if CheckAdmb is on.
TEST_F(AdconfigCheck, KindFollowsThePlaceInTheChainUnlessGiven) {
  // One document, applied as each kind; the walk's rules per kind decide the outcome.
  std::string doc = plain("doc.xml", {{"Unity_ID", "U"},
                                      {"CheckAdmb", "true"},
                                      {"Inster_StartAdOrder", "cb,fb"},
                                      {"CheckAdIcon", "true"},
                                      {"PakgeA", "http://127.0.0.1:8642/com.example.app.png"}});
  // Lacks CheckAdmb, so as a global document it leaves the order table empty, although as a local
  // one its order is taken.
  std::string no_admob = plain("no_admob.xml", {{"Unity_ID", "U"}, {"Inster_StartAdOrder", "cb,fb"}});
  struct Case {
    std::vector<std::string> args;
    std::string type_xml;
    // Empty for an account document on its own, since it may not set ids; "U" when a local
    // document before it has set one.
    std::string unity;
    bool admob;
    std::string order0;  // empty: the table has no rows at all
    bool icons;
  } cases[] = {
      {{doc}, "local", "U", false, "cb,fb", false},
      {{"--kind", "local", doc}, "local", "U", false, "cb,fb", false},
      {{"--kind", "account", doc}, "Acount", "", false, "cb,fb", true},
      {{"--kind=global", doc}, "Global", "U", true, "cb,fb", true},
      {{"--kind", "global", no_admob}, "Global", "U", false, "", false},
      // The second place is the account's unless overridden.
      {{no_admob, doc}, "Acount", "U", false, "cb,fb", true},
      {{no_admob, "--kind", "global", doc}, "Global", "U", true, "cb,fb", true},
      // An override holds for its file only: the third file is the global document again.
      {{"--kind", "global", doc, "--kind", "local", no_admob, doc}, "Global", "U", true, "cb,fb", true},
  };
  for (const Case& c : cases) {
    std::string shown;
    // filename() cuts a path down to its last part and leaves options such as --kind as they are,
    // so the trace shows the command without the temporary folder.
    for (const std::string& arg : c.args) shown += fs::path(arg).filename().string() + " ";
    SCOPED_TRACE(shown);
    Json store = check_json(c.args);
    EXPECT_EQ(store["type_xml"], c.type_xml);
    EXPECT_EQ(store["UnityId"], c.unity);
    EXPECT_EQ(store["checkAdmob"], c.admob);
    EXPECT_EQ(store["checkAdIcon"], c.icons);
    // The document has one promotion entry, PakgeA, so the list has one element when the icon
    // switch is on and none when it is off.
    EXPECT_EQ(store["Iconlist"].size(), c.icons ? 1u : 0u);
    // Tests the table itself, because a lookup of list 0 in an empty map would merely yield an
    // empty string.
    if (c.order0.empty()) {
      EXPECT_EQ(store["adorder"], Json::array());
    } else {
      EXPECT_EQ(order_strings(store["adorder"])[0], c.order0);
    }
  }
}

TEST_F(AdconfigCheck, DecryptsEachDocumentUnlessPlain) {
  Env env{{"FPS_CONFIG_PASSPHRASE", kPass}};
  std::vector<std::string> envelopes;
  for (const char* name : {"local.xml", "account.xml", "global.xml"}) {
    Result<std::string> envelope = StringCipher::Encrypt(read_bytes(sample(name)), kPass);
    ASSERT_TRUE(envelope.ok());
    // The names now end in .xml.txt, which does no harm: the kind follows from the place in the
    // chain, not from the file name.
    envelopes.push_back(folder.path() + "/" + name + ".txt");
    write_bytes(envelopes.back(), envelope.value());
  }
  std::vector<std::string> args{"check", "--json"};
  args.insert(args.end(), envelopes.begin(), envelopes.end());
  ToolRun encrypted = run_tool(args, env);
  ASSERT_EQ(encrypted.exit_code, 0) << encrypted.err;
  // Each run has a scratch folder of its own, and the local document's path lies in it.
  Json from_envelopes = parse_json(encrypted.out);
  Json from_plain = check_json({sample("local.xml"), sample("account.xml"), sample("global.xml")});
  // erase returns how many keys it removed, so this also proves that the path was there before it
  // is left out of the comparison.
  EXPECT_EQ(from_envelopes.erase("xmlpath"), 1u);
  EXPECT_EQ(from_plain.erase("xmlpath"), 1u);
  EXPECT_EQ(from_envelopes, from_plain);
}

TEST_F(AdconfigCheck, TheReportShowsEachChangeAndTheWholeStore) {
  // Sets no order at all, yet the report below shows list 1 going from none to its defaults:
  // applying a local document fills them in.
  std::string local = plain("local.xml", {{"Unity_ID", "4172839"}, {"CheckNative_Load", "true"}});
  // CheckAdmob is a misspelling of CheckAdmb on purpose, and unityad differs from the default
  // keyword unity, so that both remarks of the report can be provoked.
  std::string account =
      plain("account.xml", {{"Unity_ID", "ignored"}, {"Inster_GPAdOrder", "fb,unityad"}, {"CheckAdmob", "true"}});
  ToolRun run = run_tool({"check", "--plain", local, account});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string& out = run.out;
  auto has = [&out](const std::string& text) { return out.find(text) != std::string::npos; };
  EXPECT_TRUE(has(local + " (local document, type_xml local):\n")) << out;
  EXPECT_TRUE(has("  UnityId: \"\" \u2192 \"4172839\"\n")) << out;
  EXPECT_TRUE(has("  checkNative_Loading: false \u2192 true\n")) << out;
  EXPECT_TRUE(has("  order list 1: (none) \u2192 \"fb,unity,admob,adcolony\"\n")) << out;
  EXPECT_TRUE(has(account + " (account document, type_xml Acount):\n")) << out;
  EXPECT_TRUE(has("  order list 1: \"fb,unity,admob,adcolony\" \u2192 \"fb,unityad\"\n")) << out;
  // What the game would silently ignore is pointed out.
  EXPECT_TRUE(has("note: ADDIDs #1: unknown attribute CheckAdmob is ignored")) << out;
  EXPECT_TRUE(has("note: ADDIDs #1: Unity_ID is ignored: an account document changes no ids")) << out;
  // An ignored id must bring a note only, never a line that shows it as changed.
  EXPECT_FALSE(has("UnityId: \"4172839\" \u2192")) << out;
  // The whole store and the order table follow, marking keywords that select nothing.
  EXPECT_TRUE(has("Configuration store after 2 documents:\n")) << out;
  EXPECT_TRUE(has("  UnityId = \"4172839\"\n")) << out;
  EXPECT_TRUE(has("  Iconlist = []\n")) << out;
  // No remark follows the position, so unityad is a keyword that selects a network, while unity in
  // the default list 0 is passed over.
  EXPECT_EQ(order_row(out, "1  \"unityad\""), "1") << out;
  EXPECT_EQ(order_row(out, "0  \"unity\""), "1   <- not a network keyword: passed over") << out;
}

// Each row applies one document as the given kind. The order attributes of a global document bring
// a note when CheckAdmb is absent or false and none when it is true. A promotion address that ends
// in a slash, or has no slash at all, names no package.
TEST_F(AdconfigCheck, NotesPointAtWhatTheGameWouldSilentlyIgnore) {
  struct Case {
    const char* kind;
    std::map<std::string, std::string> attributes;
    // The text after the "note: ADDIDs #1: " prefix; it may be just the start of the note.
    std::string note;  // empty: no note at all
  } cases[] = {
      {"global", {{"Inster_GPAdOrder", "cb"}}, "the order attributes are ignored"},
      {"global", {{"CheckAdmb", "false"}, {"Inster_GPAdOrder", "cb"}}, "the order attributes are ignored"},
      {"global", {{"CheckAdmb", "true"}, {"Inster_GPAdOrder", "cb"}}, ""},
      {"account", {{"CheckAdIcon", "false"}}, "CheckAdIcon=\"false\" changes nothing"},
      {"global", {{"CheckAdIcon", "no"}}, ""},
      {"account", {{"CheckAdIcon", "True"}}, ""},
      {"local", {{"CheckAdIcon", "true"}}, "CheckAdIcon in a local document always turns checkAdIcon off"},
      {"account", {{"AO_UR", "http://127.0.0.1:8642/a.txt"}}, "AO_UR is ignored"},
      {"local",
       {{"PakgeA", "http://127.0.0.1:8642/images/"}},
       "PakgeA=\"http://127.0.0.1:8642/images/\" names no package"},
      {"local", {{"PakgeA", "com.example.app.png"}}, "PakgeA=\"com.example.app.png\" names no package"},
      {"local", {{"Pakgea", "http://h/com.example.app.png"}}, "unknown attribute Pakgea"},
      {"local", {{"Unity_ID", "1"}}, ""},
  };
  for (const Case& c : cases) {
    // The map is sorted by name, so the row with CheckAdmb and Inster_GPAdOrder is traced under
    // CheckAdmb.
    SCOPED_TRACE(std::string(c.kind) + " " + c.attributes.begin()->first);
    ToolRun run = run_tool({"check", "--plain", "--kind", c.kind, plain("doc.xml", c.attributes)});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    if (c.note.empty()) {
      // Looks for the bare prefix, so an unexpected note of whatever wording fails the row.
      EXPECT_EQ(run.out.find("note:"), std::string::npos) << run.out;
    } else {
      EXPECT_NE(run.out.find("note: ADDIDs #1: " + c.note), std::string::npos) << run.out;
    }
  }
  // Settings outside ADDIDs are pointed out too.
  std::string path = folder.path() + "/typo.xml";
  // AddIDs differs from ADDIDs only in case, which is enough for the element to be passed over.
  write_bytes(path, "<Config><AddIDs Unity_ID=\"1\" /></Config>");
  ToolRun typo = run_tool({"check", "--plain", path});
  EXPECT_NE(typo.out.find("note: element <AddIDs> is ignored"), std::string::npos) << typo.out;
  EXPECT_NE(typo.out.find("note: no <ADDIDs> element under the root"), std::string::npos) << typo.out;
  // Without an ADDIDs element not even the default orders are filled in, as they are for a local
  // document that has one.
  EXPECT_NE(typo.out.find("  no changes\n"), std::string::npos) << typo.out;
}

// Guards the tool's list of known names against falling behind the attributes in use: a name
// missing from it would be reported as unknown although it takes effect.
TEST_F(AdconfigCheck, NoAttributeTheWalkReadsIsCalledUnknown) {
  // Every attribute of the local sample, plus every promotion entry.
  pugi::xml_document sample_document;
  ASSERT_TRUE(sample_document.load_file(sample("local.xml").c_str()));
  std::map<std::string, std::string> attributes;
  // Takes the names from the sample itself, so an attribute added there is covered without a
  // change here.
  for (pugi::xml_attribute a : sample_document.document_element().child("ADDIDs").attributes()) {
    attributes[a.name()] = a.value();
  }
  // Ten icon entries and six full-screen ones, more than the sample chain fills.
  for (char letter = 'A'; letter <= 'J'; ++letter) attributes[std::string("Pakge") + letter] = "http://h/a.png";
  for (char letter = 'A'; letter <= 'F'; ++letter) attributes[std::string("FULAd") + letter] = "http://h/b.png";
  for (const auto& [kind, name] : {std::pair{"local", "l.xml"}, {"global", "g.xml"}}) {
    ToolRun run = run_tool({"check", "--plain", "--kind", kind, plain(name, attributes)});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out.find("unknown attribute"), std::string::npos) << run.out;
  }
  // Both files stand in the second place here, so global.xml too is applied as an account
  // document.
  for (const char* name : {"account.xml", "global.xml"}) {
    ToolRun run = run_tool({"check", "--plain", sample("local.xml"), sample(name)});
    EXPECT_EQ(run.out.find("unknown attribute"), std::string::npos) << run.out;
  }
}

}  // namespace
}  // namespace fps
