// adconfig encrypt and decrypt: the envelopes of configuration documents.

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

// Encrypts each text with the tool, checks the shape of the envelope, then opens it twice: in this
// process with StringCipher and in a second run of the tool. An error common to the tool's two
// commands would thus still show up in the first of these.
TEST(AdconfigCipher, RoundTripIsByteExact) {
  struct Case {
    const char* name;
    // A std::string, not a C string, because one text holds a NUL; its explicit length of 8 keeps
    // the NUL and the c after it. The last text ends in two bytes that are not valid UTF-8, so the
    // tool must not treat its input as text.
    std::string text;
  } cases[] = {
      {"xml", "<?xml version=\"1.0\"?>\n<Config><ADDIDs Unity_ID=\"4172839\" /></Config>\n"},
      {"non-ASCII", "<C><ADDIDs AO_N=\"Studio Zürich – 東京 🎯\" /></C>"},
      {"empty", ""},
      {"no final line break, CRLF and a NUL", std::string("a\r\nb\r\n\0c", 8)},
      {"several blocks", std::string(1000, 'x') + "\xff\xfe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolRun encrypted = run_tool({"encrypt"}, {{"FPS_CONFIG_PASSPHRASE", kPass}}, c.text);
    ASSERT_EQ(encrypted.exit_code, 0) << encrypted.err;
    EXPECT_EQ(encrypted.err, "");
    // Has to stop the test here, because size() - 1 below would wrap round on an empty string.
    ASSERT_FALSE(encrypted.out.empty());
    // One line of Base64 and exactly one line break.
    EXPECT_EQ(encrypted.out.find('\n'), encrypted.out.size() - 1);
    std::string base64 = encrypted.out.substr(0, encrypted.out.size() - 1);
    std::size_t padding_at = base64.find('=');
    // When there is no padding, padding_at is npos and substr takes the whole string, so this line
    // serves both cases.
    EXPECT_EQ(base64.substr(0, padding_at).find_first_not_of(kBase64Alphabet), std::string::npos) << base64;
    if (padding_at != std::string::npos) {
      EXPECT_LE(base64.size() - padding_at, 2u) << base64;
    }
    // 64 bytes of salt and IV, then whole 32-byte blocks with at least one byte of padding.
    std::size_t bytes = base64.size() / 4 * 3 - (base64.size() - base64.find_last_not_of('=') - 1);
    // Four characters carry three bytes, less one for each '='. The empty text still gets a full
    // block: 64 + 32 = 96 bytes. The 1002-byte text gives 1002 / 32 + 1 = 32 blocks, so 64 + 1024
    // = 1088 bytes. A text that fills its last block exactly would gain a further one.
    EXPECT_EQ(bytes, 64 + (c.text.size() / 32 + 1) * 32);

    // The game's own decrypter reads it...
    Result<std::string> in_process = StringCipher::Decrypt(encrypted.out, kPass);
    ASSERT_TRUE(in_process.ok()) << in_process.error();
    EXPECT_EQ(in_process.value(), c.text);
    // ...and so does the tool, writing exactly the text back.
    ToolRun decrypted = run_tool({"decrypt"}, {{"FPS_CONFIG_PASSPHRASE", kPass}}, encrypted.out);
    ASSERT_EQ(decrypted.exit_code, 0) << decrypted.err;
    EXPECT_EQ(decrypted.out, c.text);
    EXPECT_EQ(decrypted.err, "");
  }
}

// Text and pass phrase are the same both times, so the difference comes from newly drawn salt and
// IV. Tests therefore open an envelope to check it and do not compare it with a fixed one.
TEST(AdconfigCipher, EveryEncryptionDrawsAFreshEnvelope) {
  Env env{{"FPS_CONFIG_PASSPHRASE", kPass}};
  ToolRun first = run_tool({"encrypt"}, env, "<C/>");
  ToolRun second = run_tool({"encrypt"}, env, "<C/>");
  ASSERT_EQ(first.exit_code, 0);
  ASSERT_EQ(second.exit_code, 0);
  EXPECT_NE(first.out, second.out);
}

TEST(AdconfigCipher, DecryptsWhatStringCipherMadeFromFilesAndToFiles) {
  TempFolder folder;
  // Has no line break at its end, so one added by the tool on the way out would be noticed.
  const std::string text = "<Config>\n  <ADDIDs AO_N=\"Ironclad \xc3\xa9\" />\n</Config>";
  Result<std::string> envelope = StringCipher::Encrypt(text, kPass);
  ASSERT_TRUE(envelope.ok());
  // Line breaks inside the envelope are skipped, as the game skips them.
  std::string wrapped = envelope.value().substr(0, 40) + "\r\n" + envelope.value().substr(40) + "\n";
  std::string input = folder.path() + "/doc.txt";
  std::string output = folder.path() + "/doc.xml";
  write_bytes(input, wrapped);

  ToolRun from_stdin = run_tool({"decrypt"}, {{"FPS_CONFIG_PASSPHRASE", kPass}}, wrapped);
  EXPECT_EQ(from_stdin.exit_code, 0) << from_stdin.err;
  EXPECT_EQ(from_stdin.out, text);

  ToolRun to_file = run_tool({"decrypt", "--output", output, input}, {{"FPS_CONFIG_PASSPHRASE", kPass}});
  EXPECT_EQ(to_file.exit_code, 0) << to_file.err;
  // With --output the text goes to the file alone and standard output stays empty.
  EXPECT_EQ(to_file.out, "");
  EXPECT_EQ(read_bytes(output), text);

  // encrypt --output writes an envelope the game opens.
  std::string envelope_file = folder.path() + "/again.txt";
  // Its input is the file written by the decrypt run above, so that run has to come first.
  ToolRun encrypt_to_file = run_tool({"encrypt", "-o", envelope_file, output}, {{"FPS_CONFIG_PASSPHRASE", kPass}});
  EXPECT_EQ(encrypt_to_file.exit_code, 0) << encrypt_to_file.err;
  Result<std::string> reopened = StringCipher::Decrypt(read_bytes(envelope_file), kPass);
  ASSERT_TRUE(reopened.ok()) << reopened.error();
  EXPECT_EQ(reopened.value(), text);
}

TEST(AdconfigCipher, TheLargestDocumentRoundTripsAndEveryCommandAcceptsItsEnvelope) {
  TempFolder folder;
  // The markup around the value is 17 + 7 = 24 characters, which makes the document exactly 8 MiB,
  // or 8388608 bytes.
  const std::string text = "<C><ADDIDs AO_N=\"" + std::string((8 << 20) - 24, 'n') + "\"/></C>";
  ASSERT_EQ(text.size(), std::size_t{8} << 20);
  const std::string plain = folder.path() + "/large.xml";
  const std::string envelope = folder.path() + "/large.txt";
  write_bytes(plain, text);
  Env env{{"FPS_CONFIG_PASSPHRASE", kPass}};
  ToolRun encrypted = run_tool({"encrypt", "-o", envelope, plain}, env);
  ASSERT_EQ(encrypted.exit_code, 0) << encrypted.err;
  // The envelope is larger than its document: 8388608 + 96 bytes become 11184940 Base64
  // characters. A size limit that suits the document would therefore turn its envelope away.
  ToolRun decrypted = run_tool({"decrypt", envelope}, env);
  ASSERT_EQ(decrypted.exit_code, 0) << decrypted.err;
  // Compared with == inside EXPECT_TRUE so that a failure does not print two texts of 8 MiB.
  EXPECT_TRUE(decrypted.out == text);
  ToolRun checked = run_tool({"check", "--json", envelope}, env);
  EXPECT_EQ(checked.exit_code, 0) << checked.err;
}

TEST(AdconfigCipher, AnEnvelopeOrDocumentSavedWithAByteOrderMarkIsRead) {
  TempFolder folder;
  const std::string text = "<Config><ADDIDs Unity_ID=\"marked\" /></Config>";
  const std::string envelope = folder.path() + "/Data.xml";
  // The three bytes in front are the UTF-8 byte order mark. They are not Base64 characters, so
  // they have to be dropped before decoding.
  write_bytes(envelope, "\xEF\xBB\xBF" + StringCipher::Encrypt(text, kPass).value() + "\r\n");
  const std::string plain = folder.path() + "/plain.xml";
  write_bytes(plain, "\xEF\xBB\xBF" + text);
  Env env{{"FPS_CONFIG_PASSPHRASE", kPass}};
  ToolRun decrypted = run_tool({"decrypt", envelope}, env);
  EXPECT_EQ(decrypted.exit_code, 0) << decrypted.err;
  EXPECT_EQ(decrypted.out, text);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"check", "--json", envelope},
                                               std::vector<std::string>{"check", "--json", "--plain", plain}}) {
    SCOPED_TRACE(args.back());
    ToolRun checked = run_tool(args, env);
    ASSERT_EQ(checked.exit_code, 0) << checked.err;
    // value() falls back to an empty string when the key is missing, which then fails the
    // comparison instead of throwing.
    EXPECT_EQ(parse_json(checked.out).value("UnityId", ""), "marked");
  }
}

// One envelope is decrypted onto different kinds of existing targets. Writing a new file and
// renaming it over the old one would lose the mode of the private file and turn the FIFO or device
// into a regular file, which is what these checks would catch.
TEST(AdconfigCipher, OutputGoesIntoWhatStandsThereWithoutReplacingIt) {
  TempFolder folder;
  const std::string input = folder.path() + "/doc.txt";
  const std::string text = "<C/>";
  write_bytes(input, StringCipher::Encrypt(text, kPass).value());
  Env env{{"FPS_CONFIG_PASSPHRASE", kPass}};

  // A private file stays private, with the new content.
  const std::string private_file = folder.path() + "/private.xml";
  write_bytes(private_file, "old");
  fs::permissions(private_file, fs::perms(0600));
  ToolRun run = run_tool({"decrypt", "-o", private_file, input}, env);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(read_bytes(private_file), text);
  // The mask leaves out everything but the permission bits before the comparison.
  EXPECT_EQ(fs::status(private_file).permissions() & fs::perms::all, fs::perms(0600));

  // A symbolic link is refused: neither it nor the file it leads to changes.
  const std::string target = folder.path() + "/target.xml";
  const std::string link = folder.path() + "/link.xml";
  write_bytes(target, "target");
  fs::create_symlink(target, link);
  run = run_tool({"decrypt", "-o", link, input}, env);
  expect_one_line_failure(run, "link");
  EXPECT_NE(run.err.find("symbolic link"), std::string::npos) << run.err;
  EXPECT_TRUE(fs::is_symlink(link));
  // The refusal has to come before the file is opened for writing, or the target would already
  // have been emptied.
  EXPECT_EQ(read_bytes(target), "target");

  // A FIFO is written into and stays a FIFO.
  const std::string fifo = folder.path() + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The reading end is open first, so the tool's open does not wait; the few bytes wait in
  // the pipe until the tool is done.
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // O_NONBLOCK lets the open above return although nobody has the writing end yet; a blocking open
  // would wait for the tool, which has not been started.
  ASSERT_GE(reader, 0);
  run = run_tool({"decrypt", "-o", fifo, input}, env);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  char buffer[64];
  ssize_t got = ::read(reader, buffer, sizeof buffer);
  ::close(reader);
  // read gives -1 on an error and 0 when nothing was written; both become an empty string here, so
  // the comparison fails and no negative length is used.
  EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0), text);
  EXPECT_TRUE(fs::is_fifo(fifo));

  // A device node (a twin of /dev/null, where this user may make one) stays a device.
  const std::string device = folder.path() + "/null";
  // Making a device node usually takes root rights; where the call fails, this part is passed over
  // and the test still succeeds.
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    run = run_tool({"decrypt", "-o", device, input}, env);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(fs::is_character_file(device));
  }
}

TEST(AdconfigCipher, PassPhraseFileIsReadAndWinsOverTheEnvironment) {
  TempFolder folder;
  struct Case {
    const char* name;
    std::string file_text;
  } cases[] = {
      {"line break", std::string(kPass) + "\n"},
      {"CRLF and a second line", std::string(kPass) + "\r\nsomething else\n"},
      {"no line break", kPass},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = folder.path() + "/pass";
    write_bytes(file, c.file_text);
    // The environment holds another pass phrase: the file must win.
    ToolRun encrypted =
        run_tool({"encrypt", "--pass-phrase-file", file}, {{"FPS_CONFIG_PASSPHRASE", "Other-Pa55word!"}}, "<C/>");
    ASSERT_EQ(encrypted.exit_code, 0) << encrypted.err;
    // Opening with kPass succeeds only if the file's phrase was used; the one from the environment
    // would have made an envelope that this call cannot open.
    Result<std::string> opened = StringCipher::Decrypt(encrypted.out, kPass);
    ASSERT_TRUE(opened.ok()) << opened.error();
    EXPECT_EQ(opened.value(), "<C/>");
    // Before the command name works too.
    ToolRun decrypted = run_tool({"--pass-phrase-file=" + file, "decrypt"}, {}, encrypted.out);
    EXPECT_EQ(decrypted.exit_code, 0) << decrypted.err;
    EXPECT_EQ(decrypted.out, "<C/>");
  }
}

}  // namespace
}  // namespace fps
