// What every adconfig command shares: one-line failures, help, the pass phrase kept out of
// every output, and what the build ships beside the tool.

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

// A helper linked into the tool would be likely to leave its name in the file's bytes, so the
// whole binary is searched for text that test code carries.
TEST(AdconfigBuild, TheToolCarriesNoTestHelpers) {
  const std::string binary = read_bytes(kTool);
  // Searching an empty string finds nothing, so without this check an unreadable binary would pass
  // every search below.
  ASSERT_FALSE(binary.empty());
  for (const char* name : {"TempFolder", "testing::Test", "gtest"}) {
    EXPECT_EQ(binary.find(name), std::string::npos) << name;
  }
}

TEST(AdconfigErrors, EachFailureIsOneLineAndExitOne) {
  TempFolder folder;
  const std::string good = folder.path() + "/good.xml";
  write_bytes(good, "<C><ADDIDs Unity_ID=\"1\" /></C>");
  const std::string malformed = folder.path() + "/malformed.xml";
  write_bytes(malformed, "<C><ADDIDs Unity_ID=\"1\" </C>");
  const std::string envelope = folder.path() + "/doc.txt";
  // The third argument must stay the same phrase as the one in wrong below, since the wrong pass
  // phrase rows run this envelope against it.
  write_bytes(envelope, envelope_refusing("<C/>", kPass, "Wrong-pass-phr!"));
  const std::string broken_xml_envelope = folder.path() + "/broken.txt";
  // This envelope opens with the right pass phrase, but the XML inside breaks off within a tag.
  // The failure therefore comes after decryption, and the message must still name the file.
  write_bytes(broken_xml_envelope, StringCipher::Encrypt("<C><ADDIDs", kPass).value());
  // Never created. The rows use it as a document, as a pass phrase file and as the folder to
  // serve.
  const std::string missing = folder.path() + "/missing.xml";
  const std::string empty_pass = folder.path() + "/empty-pass";
  // Only the first line counts as the pass phrase: the text on the second must not be taken in its
  // place.
  write_bytes(empty_pass, "\nsecond line\n");
  const std::string long_pass = folder.path() + "/long-pass";
  // 1025 characters are one more than 1 KiB, the longest line the message allows.
  write_bytes(long_pass, std::string(1025, 'p') + "\n");
  const std::string big = folder.path() + "/big.xml";
  // 3 bytes of opening tag, 8388602 spaces and 4 bytes of closing tag make 8388609, against a
  // limit of 8388608.
  write_bytes(big, "<C>" + std::string((8 << 20) - 6, ' ') + "</C>");  // one byte over
  const std::string fifo = folder.path() + "/fifo";
  // Opening a FIFO for reading normally blocks until a writer comes, and none ever does here. The
  // tool has to refuse it by its type, or the test could hang.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Rows with a bad --pass-phrase-file set this too, so a tool that quietly fell back to the
  // variable would succeed and fail the test.
  Env right{{"FPS_CONFIG_PASSPHRASE", kPass}};
  Env wrong{{"FPS_CONFIG_PASSPHRASE", "Wrong-pass-phr!"}};

  struct Case {
    const char* name;
    std::vector<std::string> args;
    Env env;
    std::string input;
    // Short fragments such as "doc.txt: " check that the message names the file without fixing the
    // wording that follows.
    std::string says;  // part of the message
  } cases[] = {
      {"no pass phrase: encrypt", {"encrypt"}, {}, "<C/>", "no pass phrase"},
      {"no pass phrase: decrypt", {"decrypt", envelope}, {}, "", "no pass phrase"},
      {"no pass phrase: check", {"check", envelope}, {}, "", "no pass phrase"},
      {"empty pass phrase", {"encrypt"}, {{"FPS_CONFIG_PASSPHRASE", ""}}, "<C/>", "no pass phrase"},
      {"pass phrase file missing",
       {"encrypt", "--pass-phrase-file", missing},
       right,
       "",
       "cannot read the pass phrase file: No such file"},
      {"pass phrase file is a folder",
       {"encrypt", "--pass-phrase-file", folder.path()},
       right,
       "",
       "cannot read the pass phrase file: it is a folder"},
      {"pass phrase line too long", {"encrypt", "--pass-phrase-file", long_pass}, right, "", "longer than 1 KiB"},
      {"flag with a value: check", {"check", "--plain=no", good}, {}, "", "--plain takes no value"},
      {"flag with a value: json", {"check", "--plain", "--json=1", good}, {}, "", "--json takes no value"},
      {"flag with a value: help", {"check", "--help=yes"}, {}, "", "--help takes no value"},
      {"flag with a value: encrypt help", {"encrypt", "-h=1"}, right, "", "--help takes no value"},
      {"flag with a value: serve help", {"serve", "--help=1"}, {}, "", "--help takes no value"},
      {"flag with a value: main help", {"--help=all"}, {}, "", "--help takes no value"},
      {"document too large", {"check", "--plain", big}, {}, "", big + ": larger than 8 MiB"},
      {"standard input too large",
       {"encrypt"},
       right,
       std::string((8 << 20) + 1, 'x'),
       "standard input: larger than 8 MiB"},
      {"a device as a document", {"check", "--plain", "/dev/null"}, {}, "", "/dev/null: not a regular file"},
      {"a device as input", {"encrypt", "/dev/null"}, right, "", "/dev/null: not a regular file"},
      {"a FIFO as a document", {"check", "--plain", fifo}, {}, "", "fifo: not a regular file"},
      {"pass phrase file starts empty", {"encrypt", "--pass-phrase-file", empty_pass}, right, "", "empty line"},
      {"wrong pass phrase: decrypt", {"decrypt", envelope}, wrong, "", "doc.txt: "},
      {"wrong pass phrase: check", {"check", envelope}, wrong, "", "doc.txt: "},
      {"not an envelope", {"decrypt"}, right, "<C>plain</C>", "standard input: "},
      {"plain XML checked as encrypted", {"check", good}, right, "", "good.xml: "},
      {"plain XML checked as encrypted: hint", {"check", good}, right, "", "use --plain"},
      {"encrypted checked as plain: hint", {"check", "--plain", envelope}, {}, "", "leave out --plain"},
      {"malformed XML", {"check", "--plain", good, malformed}, {}, "", "malformed.xml: "},
      {"malformed XML inside an envelope", {"check", broken_xml_envelope}, right, "", "broken.txt: "},
      {"missing file: check", {"check", "--plain", missing}, {}, "", "missing.xml"},
      {"missing file: encrypt", {"encrypt", missing}, right, "", "missing.xml"},
      {"a folder as a document", {"check", "--plain", folder.path()}, {}, "", folder.path()},
      {"unknown option: check", {"check", "--verbose", good}, {}, "", "--verbose"},
      {"unknown option: encrypt", {"encrypt", "--pass-phrase=xyz"}, right, "", "--pass-phrase"},
      {"unknown option: serve", {"serve", folder.path(), "--host", "0.0.0.0"}, {}, "", "--host"},
      {"unknown option before the command", {"--json", "check", good}, {}, "", "--json"},
      {"unknown command", {"publish", good}, {}, "", "publish"},
      {"no command", {}, {}, "", "no command"},
      {"bad kind", {"check", "--plain", "--kind", "Global", good}, {}, "", "--kind"},
      {"kind without a file", {"check", "--plain", good, "--kind", "global"}, {}, "", "--kind"},
      {"fourth document without a kind", {"check", "--plain", good, good, good, good}, {}, "", "--kind"},
      {"check without documents", {"check", "--plain"}, {}, "", "at least one"},
      {"option without its value", {"check", "--plain", good, "--installed"}, {}, "", "--installed"},
      {"serve a missing folder", {"serve", missing}, {}, "", "missing.xml"},
      {"serve on a bad port", {"serve", folder.path(), "--port", "70000"}, {}, "", "--port"},
      // /proc/version exists; what fails is making the new file beside it.
      {"output into a folder that takes no new file",
       {"encrypt", good, "-o", "/proc/version"},
       right,
       "",
       "cannot write /proc/version: cannot create a file in /proc ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolRun run = run_tool(c.args, c.env, c.input);
    expect_one_line_failure(run, c.name);
    // The shared rule alone would let a row pass by failing for some unrelated reason, such as a
    // misspelt option, so the message is checked as well.
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
}

// Checks that an error about a misplaced pass phrase does not echo it. Messages elsewhere name the
// bad option or file; in these four runs the name itself holds the secret.
TEST(AdconfigErrors, AMistypedOptionValueIsNotRepeated) {
  // The pass phrase typed where an option's name or the pass phrase file's name belongs.
  const std::vector<std::vector<std::string>> runs = {
      {"encrypt", "--pass-phrase=" + std::string(kPass)},
      {"encrypt", "--pass-phrase-file", kPass},
      {"--pass-phrase-file=" + std::string(kPass), "decrypt"},
      {"check", "--pass-phrase-file", kPass, sample("local.xml")},
  };
  for (const std::vector<std::string>& args : runs) {
    SCOPED_TRACE(args.front() + " " + args.at(1));
    ToolRun run = run_tool(args, {}, "<C/>");
    expect_one_line_failure(run, "a mistyped value");
    // An unreadable pass phrase file must thus be reported without its path, unlike an unreadable
    // document, whose name the message gives.
    EXPECT_EQ(run.err.find(kPass), std::string::npos) << run.err;
  }
}

// "--" ends the options, as with other command-line tools.
TEST(AdconfigErrors, ADoubleDashEndsTheOptions) {
  TempFolder folder;
  const std::string good = folder.path() + "/good.xml";
  write_bytes(good, "<C><ADDIDs Unity_ID=\"1\" /></C>");
  ToolRun run = run_tool({"check", "--plain", "--", good});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The document spells the attribute Unity_ID, so UnityId can only be the tool's own name for it
  // and not an echo of the file.
  EXPECT_NE(run.out.find("UnityId"), std::string::npos) << run.out;
  // After it, an option's name is a file's.
  ToolRun after = run_tool({"check", "--", "--plain", good}, Env{{"FPS_CONFIG_PASSPHRASE", kPass}});
  // A pass phrase is supplied here because --plain is no longer an option and check now wants one.
  // The run then fails only for the lack of a file called --plain.
  EXPECT_EQ(after.exit_code, 1);
  EXPECT_NE(after.err.find("cannot read --plain"), std::string::npos) << after.err;
  EXPECT_EQ(after.err.find("unknown option"), std::string::npos) << after.err;
}

TEST(AdconfigHelp, EveryCommandExplainsItself) {
  struct Case {
    std::vector<std::string> args;
    std::string first_line;
  } cases[] = {
      {{"--help"}, "adconfig: the publisher's tool"},     {{"help"}, "adconfig: the publisher's tool"},
      {{"encrypt", "--help"}, "Usage: adconfig encrypt"}, {{"decrypt", "-h"}, "Usage: adconfig decrypt"},
      {{"check", "--help"}, "Usage: adconfig check"},     {{"serve", "--help"}, "Usage: adconfig serve"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    // No pass phrase is needed to ask for help.
    ToolRun run = run_tool(c.args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // rfind with position 0 looks only at the very start, so a usage text that follows some other
    // line gives npos and fails.
    EXPECT_EQ(run.out.rfind(c.first_line, 0), 0u) << run.out;
  }
}

TEST(AdconfigSecrets, ThePassPhraseNeverAppearsInAnyOutput) {
  TempFolder folder;
  const std::string pass_file = folder.path() + "/pass";
  write_bytes(pass_file, std::string(kPass) + "\n");
  const std::string envelope = folder.path() + "/local.txt";
  write_bytes(envelope, StringCipher::Encrypt(read_bytes(sample("local.xml")), kPass).value());
  const std::string refusing = folder.path() + "/refusing.txt";
  // The roles are swapped against the error table: here kPass is the phrase that the envelope
  // refuses, so the tool fails while holding the secret that must not leak into its message.
  write_bytes(refusing, envelope_refusing("<C/>", "Other-Pa55word!", kPass));
  Env env{{"FPS_CONFIG_PASSPHRASE", kPass}};

  const std::vector<std::pair<std::vector<std::string>, Env>> runs = {
      {{"--help"}, env},
      {{"encrypt"}, env},
      {{"encrypt", "--pass-phrase-file", pass_file}, {}},
      {{"decrypt", envelope}, env},
      {{"check", envelope}, env},
      {{"check", "--json", "--pass-phrase-file", pass_file, envelope}, {}},
      {{"decrypt", refusing}, env},
      {{"check", refusing}, env},
      {{"check", "--kind", "nonsense", envelope}, env},
  };
  for (const auto& [args, run_env] : runs) {
    SCOPED_TRACE(args.front() + " " + args.back());
    ToolRun run = run_tool(args, run_env, "<C/>");
    // The list mixes good and bad runs, so any exit code from zero up will do; only a negative one
    // is refused.
    EXPECT_GE(run.exit_code, 0);
    EXPECT_EQ(run.out.find(kPass), std::string::npos);
    EXPECT_EQ(run.err.find(kPass), std::string::npos);
  }
}

// Checks the build's output, not the tool: each encrypted file must decrypt to its source, and the
// local files that the samples point at must have been built too.
TEST(AdconfigBuild, ShipsTheLocalDocumentAndThePublisherFolder) {
  const std::string pass = configuration_pass_phrase();
  struct Shipped {
    // Data.xml is an envelope like the two .txt files, despite its ending, and is decrypted in the
    // same way.
    std::string built;
    std::string source;
  } shipped[] = {
      {kBuildDir + "/StreamingAssets/Data.xml", sample("local.xml")},
      {kBuildDir + "/publisher/account.txt", sample("account.xml")},
      {kBuildDir + "/publisher/global.txt", sample("global.xml")},
  };
  for (const Shipped& s : shipped) {
    SCOPED_TRACE(s.built);
    ASSERT_TRUE(fs::exists(s.built));
    Result<std::string> text = StringCipher::Decrypt(read_bytes(s.built), pass);
    ASSERT_TRUE(text.ok()) << text.error();
    EXPECT_EQ(text.value(), read_bytes(s.source));
  }
  // Everything the sample documents point at on the loopback server is in the folder.
  const std::string prefix = "http://127.0.0.1:8642/";
  // Counts the addresses checked, because the loops below would also pass if they matched nothing.
  int addresses = 0;
  for (const char* name : {"local.xml", "account.xml", "global.xml"}) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(sample(name).c_str()));
    // pugixml gives an empty node for a missing child, and its attributes are an empty range, so a
    // sample without ADDIDs is passed over silently.
    for (pugi::xml_attribute a : document.document_element().child("ADDIDs").attributes()) {
      std::string value = a.value();
      if (value.rfind(prefix, 0) != 0) continue;
      ++addresses;
      // Dropping the prefix leaves the path within the folder: a value of prefix plus icons/a.png
      // is looked up as publisher/icons/a.png.
      std::string file = kBuildDir + "/publisher/" + value.substr(prefix.size());
      ASSERT_TRUE(fs::exists(file)) << name << " " << a.name() << " -> " << file;
      if (value.size() > 4 && value.substr(value.size() - 4) == ".png") {
        // The eight bytes are the signature that opens a PNG file, so an error page saved under a
        // .png name fails.
        EXPECT_EQ(read_bytes(file).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << file;
      }
    }
  }
  EXPECT_GE(addresses, 2);
  // The pass phrase file the build hands to the tool is private to its owner.
  fs::perms perms = fs::status(kBuildDir + "/private/config-pass-phrase").permissions();
  // No bit for group or others may survive the mask: mode 0600 gives none, while 0640 leaves the
  // group's read bit and fails.
  EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

}  // namespace
}  // namespace fps
