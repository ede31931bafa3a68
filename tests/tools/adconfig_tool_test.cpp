// The publisher's tool, run as users run it: the real build/bin/adconfig in a child process
// with a controlled environment, its standard input fed and its output and exit status read.

#include <curl/curl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <signal.h>
#include <spawn.h>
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

extern char** environ;

namespace fps {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Env = std::map<std::string, std::string>;

// FPS_BIN_DIR and FPS_SOURCE_DIR are macros that must be defined when this file is compiled. They
// fix the paths of the tool and the samples, so the tests do not depend on the working directory.
const std::string kTool = std::string(FPS_BIN_DIR) + "/adconfig";
const std::string kSamples = std::string(FPS_SOURCE_DIR) + "/assets/config";
// The parent of the program folder: a FPS_BIN_DIR of "/x/build/bin" gives "/x/build". The tests of
// shipped files and refused folders look below it.
const std::string kBuildDir = fs::path(FPS_BIN_DIR).parent_path().string();
// The phrase must differ from the two others used here, "Wrong-pass-phr!" and "Other-Pa55word!".
// Tests that search the output for a leak look for exactly this text, so it must not be a string
// the tool would print anyway.
constexpr const char* kPass = "Te5t-Pa55_phr4z";  // 15 printable characters, like the game's
// The padding sign "=" is left out on purpose of the check that uses this: the round trip test
// cuts the padding off first and tests its length by itself.
constexpr const char* kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// What one run of the tool left behind. A child that could not be started or was ended by a signal
// keeps exit_code at -1, so comparing with 0 or 1 also catches a crash.
struct ToolRun {
  int exit_code = -1;  // -1: did not exit normally
  std::string out;
  std::string err;
};

// The environment of a child: only what a test gives, plus the temporary folder setting so
// the tool's scratch folders land where this test's do.
std::vector<std::string> environment(const Env& env) {
  // Nothing else of the parent's environment is passed on. A FPS_CONFIG_PASSPHRASE set in the
  // shell that runs the tests therefore cannot reach the tool and turn a "no pass phrase" case
  // into a success.
  std::vector<std::string> entries;
  const char* tmp = std::getenv("TMPDIR");
  // A TMPDIR given by the test wins, and the parent's is then not added, so the child never gets
  // two entries of that name. The scratch folder test depends on this.
  if (tmp != nullptr && env.count("TMPDIR") == 0) entries.push_back(std::string("TMPDIR=") + tmp);
  for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
  return entries;
}

// A child process with pipes on its standard streams.
class Child {
 public:
  // Makes three pipes, starts the tool with their far ends as its standard streams and keeps the
  // near ends. Failures are recorded as expectations and do not throw, so the object exists even
  // when the start failed; pid() then returns -1 and the destructor has no process to end.
  Child(const std::vector<std::string>& args, const Env& env) {
    ::signal(SIGPIPE, SIG_IGN);  // a child that stops reading must not kill the test
    // In each pair, index 0 is the reading end and index 1 the writing end. The child therefore
    // gets in[0], out[1] and err[1], and this object keeps the other three.
    int in[2], out[2], err[2];
    // The close-on-exec flag keeps the original six descriptors out of the child. If the child
    // inherited in[1], it would hold its own input open and never see the end of it. The copies
    // made by dup2 below do not carry the flag, so streams 0, 1 and 2 stay open in the child.
    EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<std::string> argv_text{kTool};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    // The program started is whatever program_argv puts first, so both the path given to
    // posix_spawn and the argument list must be taken from its result and not from kTool.
    argv_text = program_argv(std::move(argv_text));
    std::vector<char*> argv;
    // argv holds bare pointers into the strings of argv_text. That vector must not be changed or
    // destroyed until posix_spawn has returned; the same holds for envp and env_text below. Both
    // arrays need a null pointer at their end.
    for (std::string& arg : argv_text) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text = environment(env);
    std::vector<char*> envp;
    for (std::string& entry : env_text) envp.push_back(entry.data());
    envp.push_back(nullptr);
    // posix_spawn returns the error number itself and does not report through errno, so its result
    // is compared with 0 here and again below.
    int spawned = ::posix_spawn(&pid_, argv_text.front().c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends are closed right after this, whether or not the start worked. A pipe
    // reports its end only when no writing end is open, so a copy of out[1] or err[1] left here
    // would keep finish() waiting after the child is gone.
    EXPECT_EQ(spawned, 0) << "cannot start " << kTool;
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
    ::fcntl(in_, F_SETFL, O_NONBLOCK);
    // The process id has no defined value after a failed start. Setting it to -1 makes the
    // destructor and reap(), which act on positive ids only, leave it alone.
    if (spawned != 0) pid_ = -1;
  }
  // Covers a test that returns early, for example through a failed ASSERT while a server is
  // running. The kill comes first because waitpid would otherwise wait for a server that has no
  // reason to end. After finish() the id is -1 and only descriptors that are still open are
  // closed.
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {in_, out_, err_}) {
      if (fd >= 0) ::close(fd);
    }
  }
  // The object owns a process and three descriptors. A copy would kill, reap and close them a
  // second time, perhaps after the numbers had been given to something else.
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }

  // Feeds `input` and reads both outputs to their end, then reaps the child.
  ToolRun finish(const std::string& input) {
    // Counts the bytes of the input already accepted by the pipe; it is the offset at which the
    // next write goes on.
    std::size_t fed = 0;
    // With nothing to feed, the child's standard input ends at once, so a command that reads it
    // sees an empty document and does not wait.
    if (input.empty()) close_fd(in_);
    // Feeding and reading share one poll loop because a pipe holds little. If all input were
    // written first, a tool that writes while it reads would block on a full output pipe, and this
    // process on a full input pipe, both for good. The loop ends when both outputs have ended,
    // even if input is left over.
    while (out_ >= 0 || err_ >= 0) {
      // The list is built again in each round, since close_fd and read_some set a stream to -1
      // when it ends and such a stream must no longer be polled.
      std::vector<pollfd> fds;
      if (in_ >= 0) fds.push_back({in_, POLLOUT, 0});
      if (out_ >= 0) fds.push_back({out_, POLLIN, 0});
      if (err_ >= 0) fds.push_back({err_, POLLIN, 0});
      // A poll interrupted by a signal is simply tried again in the next round; other errors end
      // the loop. There is no time limit, so a tool that neither writes nor exits holds the test
      // here.
      if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
      for (const pollfd& p : fds) {
        // Any event counts, not just the one asked for: a hang-up or an error must also lead to a
        // read or write, as that call is what reports the end and closes the stream.
        if (p.revents == 0) continue;
        if (p.fd == in_) {
          // The pipe's writing end is non-blocking, so a write takes what fits and returns. With
          // 200000 bytes of input and 65536 accepted, fed becomes 65536 and the next round offers
          // the remaining 134464.
          ssize_t put = ::write(in_, input.data() + fed, input.size() - fed);
          if (put > 0) fed += static_cast<std::size_t>(put);
          // Closing after the last byte gives the child its end of input. A negative result
          // usually means the child has stopped reading, as when it refuses its arguments first;
          // feeding then stops but its outputs are still read to the end.
          if (put < 0 || fed == input.size()) close_fd(in_);
        } else {
          // out_ and err_ themselves are passed, not the copy in p.fd, because read_some must be
          // able to set them to -1 for the loop condition.
          read_some(p.fd == out_ ? out_ : err_, p.fd == out_ ? result_.out : result_.err);
        }
      }
    }
    // The input is closed before waiting: a child that closed both outputs but still reads its
    // input would otherwise never end, and waitpid would block.
    close_fd(in_);
    reap();
    return result_;
  }

  // Reads standard output until a whole line is there (or the output ends); empty when none
  // came. A guard against a hung child, not a measure of speed.
  std::string read_line() {
    // Only polls that bring nothing add to the count, 100 ms each, so the limit is 200 idle rounds
    // or about 20 seconds of silence. The newline is looked for before each read, so a line that
    // arrived in the last read before the end is still found.
    for (int waited_ms = 0; waited_ms < 20000 && out_ >= 0;) {
      std::size_t end = result_.out.find('\n');
      // The line is returned without its newline and stays in result_.out. A second call therefore
      // gives the same first line again, and finish() later returns the output from its very
      // beginning.
      if (end != std::string::npos) return result_.out.substr(0, end);
      pollfd p{out_, POLLIN, 0};
      int ready = ::poll(&p, 1, 100);
      if (ready > 0) {
        read_some(out_, result_.out);
      } else {
        waited_ms += 100;
      }
    }
    return "";
  }

  // Sends `signal_number` and collects the rest of the output and the exit status.
  ToolRun stop(int signal_number) {
    ::kill(pid_, signal_number);
    // No input is given, so standard input is closed and the rest is read. Exit code 0 proves that
    // the tool handled the signal and left normally: a process ended by the signal itself would
    // leave -1.
    return finish("");
  }

 private:
  // Takes the descriptor by reference and marks it closed with -1, so calling it twice on one
  // stream is harmless and a number reused by a later open is not closed by mistake.
  static void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  static void read_some(int& fd, std::string& into) {
    char buffer[65536];
    // One read per call. The output ends are blocking, so this must be called only after poll has
    // reported the stream ready; large outputs take several rounds.
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      // A result of 0 is the end of the stream. An error also closes it, except an interrupted
      // read, which is left for the next round. Without the closing, the loops in finish() and
      // read_line() would keep polling a finished stream.
      into.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      close_fd(fd);
    }
  }
  void reap() {
    // Makes a second call harmless: the id is set to -1 once the child has been waited for, so
    // neither this method nor the destructor touches an id the system may have given to another
    // process.
    if (pid_ <= 0) return;
    int status = 0;
    // The status holds an exit code only after a normal exit. For a child ended by a signal the
    // test is false and exit_code keeps its -1.
    if (::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status)) result_.exit_code = WEXITSTATUS(status);
    pid_ = -1;
  }

  // A value of 0 or less means there is no child to end or wait for.
  pid_t pid_ = -1;
  // This object's ends of the three pipes; -1 stands for closed.
  int in_ = -1, out_ = -1, err_ = -1;
  // Grows as output is read, by read_line() as well as finish(), so nothing read early is lost
  // from the final result.
  ToolRun result_;
};

// The one-shot form for commands that end by themselves. With the default arguments the tool gets
// no pass phrase and an empty standard input. A server is driven through Child directly, as it
// ends only when told to.
ToolRun run_tool(const std::vector<std::string>& args, const Env& env = {}, const std::string& input = "") {
  Child child(args, env);
  return child.finish(input);
}

// Binary mode and a copy by stream iterators keep NUL bytes and line breaks as they are, which the
// byte-exact comparisons need. A file that cannot be opened records a failure and yields an empty
// string.
std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An existing file is cut to nothing and rewritten under the same name, which loops that reuse one
// file name count on. The ASSERT leaves only this function, so the calling test runs on after a
// failed write.
void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

std::string sample(const std::string& name) { return kSamples + "/" + name; }

// The value of `attribute` on the sample's ADDIDs element.
std::string sample_attribute(const std::string& name, const char* attribute) {
  // Expected values are read from the samples themselves, so editing an id there does not break
  // the tests. pugixml answers a missing element or attribute with an empty handle whose value is
  // "", so a misspelt name gives an empty string and not a crash.
  pugi::xml_document document;
  EXPECT_TRUE(document.load_file(sample(name).c_str())) << name;
  return document.document_element().child("ADDIDs").attribute(attribute).value();
}

// Expects the failure the tool promises: exit 1, nothing on stdout, one line on stderr.
void expect_one_line_failure(const ToolRun& run, const std::string& what) {
  EXPECT_EQ(run.exit_code, 1) << what;
  EXPECT_EQ(run.out, "") << what;
  ASSERT_FALSE(run.err.empty()) << what;
  // rfind with start position 0 can match only at the beginning, so this is a "starts with" test;
  // the same form is used throughout.
  EXPECT_EQ(run.err.rfind("adconfig: ", 0), 0u) << what << ": " << run.err;
  // The first newline must also be the last character: "adconfig: x\n" has 12 characters and its
  // newline at index 11. The check for an empty text above is needed, because there size() - 1
  // wraps round to the value find returns for "not found" and the comparison would hold.
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << what << ": " << run.err;
}

// Each order list of an "adorder" array as its order string, e.g. {0: "admob,fb"}.
std::map<int, std::string> order_strings(const Json& rows) {
  // Each row is an array of order number, keyword and position. The strings are rebuilt in the
  // order of the rows, and next_position keeps a separate count for each order number.
  std::map<int, std::string> lists;
  std::map<int, int> next_position;
  for (const Json& row : rows) {
    int order = row.at(0).get<int>();
    // Positions must run 0, 1, 2 within each order without gaps. The count is raised in the same
    // expression, so the line that adds the comma sees the value after this row.
    EXPECT_EQ(row.at(2).get<int>(), next_position[order]++) << row.dump();
    std::string& list = lists[order];
    // A count of 1 means this was the first keyword and no comma is due. Rows [0,"admob",0] and
    // [0,"fb",1] raise the count to 1 and 2 and give "admob", then "admob,fb".
    list += (next_position[order] == 1 ? "" : ",") + row.at(1).get<std::string>();
  }
  return lists;
}

Json parse_json(const std::string& text) {
  // The false switches exceptions off: bad text gives a discarded value, which the next line
  // reports together with the text, and the test goes on.
  Json parsed = Json::parse(text, nullptr, false);
  EXPECT_FALSE(parsed.is_discarded()) << "not JSON:\n" << text;
  return parsed;
}

// In a check report's order table, what follows the row that starts with `start` (order
// number and quoted keyword) after its column padding: the position and any remark.
std::string order_row(const std::string& report, const std::string& start) {
  // The leading newline and two spaces tie the match to the start of a row, so order 1 is not
  // found inside another number.
  std::size_t at = report.find("\n  " + start + " ");
  if (at == std::string::npos) return "(no such row)";
  // The 3 covers the newline and the two spaces of indent. For the row 1  "admob"   0 the search
  // goes on right behind the closing quote, skips the padding and returns "0"; a remark after the
  // position is returned with it.
  std::size_t from = report.find_first_not_of(' ', at + 3 + start.size());
  return report.substr(from, report.find('\n', from) - from);
}

// A document with one ADDIDs element holding these attributes.
std::string document(const std::map<std::string, std::string>& attributes) {
  // The attributes come from a map, so they are written sorted by name and not in the order a test
  // lists them. Values are inserted as they are; one containing a quote, "<" or "&" would not make
  // valid XML.
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Config>\n  <ADDIDs";
  for (const auto& [name, value] : attributes) xml += " " + name + "=\"" + value + "\"";
  return xml + " />\n</Config>\n";
}

// An envelope that the wrong pass phrase `wrong` cannot open. A wrong pass phrase slips past
// the padding check about once in 255 tries; such an envelope is drawn again, so the test
// does not depend on luck.
std::string envelope_refusing(const std::string& text, const std::string& right, const std::string& wrong) {
  // Drawing again helps because each encryption of the same text gives a different envelope. At
  // about one slip in 255, twenty slips in a row are practically impossible, so reaching the end
  // points to a real error.
  for (int attempt = 0; attempt < 20; ++attempt) {
    Result<std::string> envelope = StringCipher::Encrypt(text, right);
    EXPECT_TRUE(envelope.ok());
    if (envelope.ok() && !StringCipher::Decrypt(envelope.value(), wrong).ok()) return envelope.value();
  }
  ADD_FAILURE() << "no envelope the wrong pass phrase refuses";
  return "";
}

// --- encrypt and decrypt

TEST(AdconfigCipher, RoundTripIsByteExact) {
  // The texts cover the edges of a byte-exact round trip: none at all, characters outside ASCII,
  // bytes that are not valid UTF-8, more than one cipher block, and a NUL. The one with the NUL is
  // built with its length of 8, as a plain literal would be cut off there.
  struct Case {
    const char* name;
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
    ASSERT_FALSE(encrypted.out.empty());
    // One line of Base64 and exactly one line break.
    EXPECT_EQ(encrypted.out.find('\n'), encrypted.out.size() - 1);
    std::string base64 = encrypted.out.substr(0, encrypted.out.size() - 1);
    // The part before the first "=" must consist of alphabet characters alone, and what follows it
    // is at most two characters long. When the length divides evenly there is no "=", and substr
    // with npos takes the whole text.
    std::size_t padding_at = base64.find('=');
    EXPECT_EQ(base64.substr(0, padding_at).find_first_not_of(kBase64Alphabet), std::string::npos) << base64;
    if (padding_at != std::string::npos) {
      EXPECT_LE(base64.size() - padding_at, 2u) << base64;
    }
    // 64 bytes of salt and IV, then whole 32-byte blocks with at least one byte of padding.
    std::size_t bytes = base64.size() / 4 * 3 - (base64.size() - base64.find_last_not_of('=') - 1);
    // Padding is at least one byte, so a text that fills its blocks gets a further block. Empty
    // text gives 64 + 32 = 96 bytes, or 128 characters. The 1002-byte text gives 1002 / 32 + 1 =
    // 32 blocks, so 64 + 1024 = 1088 bytes; its 1452 characters stand for 1089 bytes, less one
    // "=".
    EXPECT_EQ(bytes, 64 + (c.text.size() / 32 + 1) * 32);

    // The game's own decrypter reads it...
    Result<std::string> in_process = StringCipher::Decrypt(encrypted.out, kPass);
    // The envelope was handed over with its final line break still on it, so this also shows that
    // the library accepts the tool's output unchanged.
    ASSERT_TRUE(in_process.ok()) << in_process.error();
    EXPECT_EQ(in_process.value(), c.text);
    // ...and so does the tool, writing exactly the text back.
    ToolRun decrypted = run_tool({"decrypt"}, {{"FPS_CONFIG_PASSPHRASE", kPass}}, encrypted.out);
    ASSERT_EQ(decrypted.exit_code, 0) << decrypted.err;
    EXPECT_EQ(decrypted.out, c.text);
    EXPECT_EQ(decrypted.err, "");
  }
}

TEST(AdconfigCipher, EveryEncryptionDrawsAFreshEnvelope) {
  Env env{{"FPS_CONFIG_PASSPHRASE", kPass}};
  ToolRun first = run_tool({"encrypt"}, env, "<C/>");
  ToolRun second = run_tool({"encrypt"}, env, "<C/>");
  ASSERT_EQ(first.exit_code, 0);
  ASSERT_EQ(second.exit_code, 0);
  // Equal text and equal pass phrase must still give different envelopes. For this reason the
  // other tests compare decrypted text and never the envelopes themselves.
  EXPECT_NE(first.out, second.out);
}

TEST(AdconfigCipher, DecryptsWhatStringCipherMadeFromFilesAndToFiles) {
  TempFolder folder;
  const std::string text = "<Config>\n  <ADDIDs AO_N=\"Ironclad \xc3\xa9\" />\n</Config>";
  Result<std::string> envelope = StringCipher::Encrypt(text, kPass);
  ASSERT_TRUE(envelope.ok());
  // Line breaks inside the envelope are skipped, as the game skips them.
  std::string wrapped = envelope.value().substr(0, 40) + "\r\n" + envelope.value().substr(40) + "\n";
  std::string input = folder.path() + "/doc.txt";
  std::string output = folder.path() + "/doc.xml";
  // The same envelope, broken after 40 characters and ended with a newline, is tried through
  // standard input and through a file, so both ways of reading are held to the same result.
  write_bytes(input, wrapped);

  ToolRun from_stdin = run_tool({"decrypt"}, {{"FPS_CONFIG_PASSPHRASE", kPass}}, wrapped);
  EXPECT_EQ(from_stdin.exit_code, 0) << from_stdin.err;
  EXPECT_EQ(from_stdin.out, text);

  ToolRun to_file = run_tool({"decrypt", "--output", output, input}, {{"FPS_CONFIG_PASSPHRASE", kPass}});
  EXPECT_EQ(to_file.exit_code, 0) << to_file.err;
  // With --output the text goes to the file alone, and standard output must stay empty so that a
  // script sees nothing unexpected there.
  EXPECT_EQ(to_file.out, "");
  EXPECT_EQ(read_bytes(output), text);

  // encrypt --output writes an envelope the game opens.
  std::string envelope_file = folder.path() + "/again.txt";
  // Takes the file written by the step before as its input, so the two steps cannot be swapped.
  // The text has no final newline, which shows that neither direction adds one.
  ToolRun encrypt_to_file =
      run_tool({"encrypt", "-o", envelope_file, output}, {{"FPS_CONFIG_PASSPHRASE", kPass}});
  EXPECT_EQ(encrypt_to_file.exit_code, 0) << encrypt_to_file.err;
  Result<std::string> reopened = StringCipher::Decrypt(read_bytes(envelope_file), kPass);
  ASSERT_TRUE(reopened.ok()) << reopened.error();
  EXPECT_EQ(reopened.value(), text);
}

TEST(AdconfigCipher, TheLargestDocumentRoundTripsAndEveryCommandAcceptsItsEnvelope) {
  TempFolder folder;
  // The 24 is the length of the markup: 17 characters up to the opening quote and 7 from the
  // closing quote on. The document is thus exactly 8388608 bytes, the largest size accepted; the
  // failure tests use one byte more. Changing the markup means changing this number, which the
  // next line checks.
  const std::string text = "<C><ADDIDs AO_N=\"" + std::string((8 << 20) - 24, 'n') + "\"/></C>";
  ASSERT_EQ(text.size(), std::size_t{8} << 20);
  const std::string plain = folder.path() + "/large.xml";
  // The envelope is larger than the document limit: 8388608 bytes grow by 32 of padding and 64 of
  // salt and IV to 8388704, which is 11184940 characters of Base64. A limit of 8 MiB applied to
  // the envelope itself would make decrypt and check refuse it.
  const std::string envelope = folder.path() + "/large.txt";
  write_bytes(plain, text);
  Env env{{"FPS_CONFIG_PASSPHRASE", kPass}};
  ToolRun encrypted = run_tool({"encrypt", "-o", envelope, plain}, env);
  ASSERT_EQ(encrypted.exit_code, 0) << encrypted.err;
  ToolRun decrypted = run_tool({"decrypt", envelope}, env);
  ASSERT_EQ(decrypted.exit_code, 0) << decrypted.err;
  // Compared inside EXPECT_TRUE so that a difference does not print two texts of 8 MiB, as
  // EXPECT_EQ would.
  EXPECT_TRUE(decrypted.out == text);
  ToolRun checked = run_tool({"check", "--json", envelope}, env);
  EXPECT_EQ(checked.exit_code, 0) << checked.err;
}

TEST(AdconfigCipher, AnEnvelopeOrDocumentSavedWithAByteOrderMarkIsRead) {
  TempFolder folder;
  const std::string text = "<Config><ADDIDs Unity_ID=\"marked\" /></Config>";
  const std::string envelope = folder.path() + "/Data.xml";
  // The mark stands in front of the Base64 and is not part of the encrypted text. Skipping it must
  // leave the decrypted document without one, which the comparison with text shows.
  write_bytes(envelope, "\xEF\xBB\xBF" + StringCipher::Encrypt(text, kPass).value() + "\r\n");
  const std::string plain = folder.path() + "/plain.xml";
  write_bytes(plain, "\xEF\xBB\xBF" + text);
  Env env{{"FPS_CONFIG_PASSPHRASE", kPass}};
  ToolRun decrypted = run_tool({"decrypt", envelope}, env);
  EXPECT_EQ(decrypted.exit_code, 0) << decrypted.err;
  EXPECT_EQ(decrypted.out, text);
  // The envelope and the plain file go through different ways of reading, so each is checked with
  // its own mark. The pass phrase in the environment matters to the first only.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"check", "--json", envelope},
                                               std::vector<std::string>{"check", "--json", "--plain", plain}}) {
    SCOPED_TRACE(args.back());
    ToolRun checked = run_tool(args, env);
    ASSERT_EQ(checked.exit_code, 0) << checked.err;
    // value() with a default turns a missing UnityId into "", so the test reports a difference and
    // does not throw.
    EXPECT_EQ(parse_json(checked.out).value("UnityId", ""), "marked");
  }
}

TEST(AdconfigCipher, OutputGoesIntoWhatStandsThereWithoutReplacingIt) {
  TempFolder folder;
  const std::string input = folder.path() + "/doc.txt";
  const std::string text = "<C/>";
  write_bytes(input, StringCipher::Encrypt(text, kPass).value());
  Env env{{"FPS_CONFIG_PASSPHRASE", kPass}};

  // A private file stays private, with the new content.
  const std::string private_file = folder.path() + "/private.xml";
  // The file exists with mode 0600 before the tool runs. Writing a new file and moving it over
  // this one would lose that mode unless it were copied, and the last check of this block would
  // show it.
  write_bytes(private_file, "old");
  fs::permissions(private_file, fs::perms(0600));
  ToolRun run = run_tool({"decrypt", "-o", private_file, input}, env);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(read_bytes(private_file), text);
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
  EXPECT_EQ(read_bytes(target), "target");

  // A FIFO is written into and stays a FIFO.
  const std::string fifo = folder.path() + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The reading end is open first, so the tool's open does not wait; the few bytes wait in
  // the pipe until the tool is done.
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  run = run_tool({"decrypt", "-o", fifo, input}, env);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  char buffer[64];
  // The text is four bytes long, so one read into 64 bytes gets all of it. The length is tested
  // below because a failed read gives -1, which must not become a huge string length.
  ssize_t got = ::read(reader, buffer, sizeof buffer);
  ::close(reader);
  EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0), text);
  EXPECT_TRUE(fs::is_fifo(fifo));

  // A device node (a twin of /dev/null, where this user may make one) stays a device.
  const std::string device = folder.path() + "/null";
  // Making a device node usually needs privileges. Where the call fails, this part is left out
  // without a failure, so a passing run does not prove that it was checked.
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    run = run_tool({"decrypt", "-o", device, input}, env);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(fs::is_character_file(device));
  }
}

TEST(AdconfigCipher, PassPhraseFileIsReadAndWinsOverTheEnvironment) {
  TempFolder folder;
  // Only the first line counts as the pass phrase, without its LF or CRLF. The second case would
  // fail if the "\r" were kept or later lines were added, since the library then could not open
  // the envelope with the bare phrase.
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
    ToolRun encrypted = run_tool({"encrypt", "--pass-phrase-file", file},
                                 {{"FPS_CONFIG_PASSPHRASE", "Other-Pa55word!"}}, "<C/>");
    ASSERT_EQ(encrypted.exit_code, 0) << encrypted.err;
    Result<std::string> opened = StringCipher::Decrypt(encrypted.out, kPass);
    ASSERT_TRUE(opened.ok()) << opened.error();
    EXPECT_EQ(opened.value(), "<C/>");
    // Before the command name works too.
    ToolRun decrypted = run_tool({"--pass-phrase-file=" + file, "decrypt"}, {}, encrypted.out);
    // The environment is empty here, so the pass phrase can come from the file alone. This also
    // covers the form with "=" as opposed to the separate argument used for encrypt.
    EXPECT_EQ(decrypted.exit_code, 0) << decrypted.err;
    EXPECT_EQ(decrypted.out, "<C/>");
  }
}

// --- check

class AdconfigCheck : public ::testing::Test {
 protected:
  // Writes a plain document into the test's folder and returns its path.
  std::string plain(const std::string& name, const std::map<std::string, std::string>& attributes) {
    // A second document of the same name within a test replaces the first. Documents that must
    // exist together, as in a chain, need different names.
    std::string path = folder.path() + "/" + name;
    write_bytes(path, document(attributes));
    return path;
  }
  Json check_json(std::vector<std::string> args) {
    // The options go in front of what the test gives, so the order of the documents and of any
    // --kind between them is kept. No pass phrase is passed, as --plain must not need one.
    args.insert(args.begin(), {"check", "--plain", "--json"});
    ToolRun run = run_tool(args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return parse_json(run.out);
  }

  // googletest makes a new fixture object for each test, so documents written by one test are not
  // seen by the next.
  TempFolder folder;
};

TEST_F(AdconfigCheck, TheSampleChainEndsWithTheGlobalDocumentsValues) {
  // The place in the list decides the kind of each document: first the local one, second the
  // account's, third the global one. The expected results below hold for this order only.
  Json store = check_json({sample("local.xml"), sample("account.xml"), sample("global.xml")});
  ASSERT_TRUE(store.is_object());
  // The global document replaces ids and switches and, with CheckAdmb on, the order table.
  EXPECT_EQ(store["AdmobInter"], sample_attribute("global.xml", "AdmbInter_ID"));
  // Makes sure the two samples really differ here. With equal ids the check above would pass even
  // if the global document had changed nothing.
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
  // The numbers are the order types as the rows carry them: 0 for start, 1 for the GP order, 2 for
  // exit and 3 for video, each matched with its own attribute of the global sample.
  std::map<int, std::string> orders = order_strings(store["adorder"]);
  EXPECT_EQ(orders[0], sample_attribute("global.xml", "Inster_StartAdOrder"));
  EXPECT_EQ(orders[1], sample_attribute("global.xml", "Inster_GPAdOrder"));
  EXPECT_EQ(orders[2], sample_attribute("global.xml", "Inster_ExitAdOrder"));
  EXPECT_EQ(orders[3], sample_attribute("global.xml", "Video_AdOrder"));
  // Fixes the raw shape of a row as order number, keyword and position, which order_strings()
  // takes for granted.
  EXPECT_EQ(store["adorder"].at(0), Json::array({0, "admob", 0}));
  // The lists come from the global entries: every icon entry and FULAdA, then FULAdB.. .
  Json icons = Json::array();
  for (const char* name : {"PakgeA", "PakgeB", "PakgeC", "PakgeD", "FULAdA"}) {
    icons.push_back(sample_attribute("global.xml", name));
  }
  EXPECT_EQ(store["Iconlist"], icons);
  EXPECT_EQ(store["FullInst_list"], Json::array({sample_attribute("global.xml", "FULAdB"),
                                                 sample_attribute("global.xml", "FULAdC")}));
}

TEST_F(AdconfigCheck, JsonStartsFromTheStateTheGameStartsFrom) {
  // Values the game holds after its start sequence and the sample chain, written out here
  // rather than taken from the tool's own property list.
  Json got = check_json({sample("local.xml"), sample("account.xml"), sample("global.xml")});
  struct Expected {
    const char* name;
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
    // operator[] on a missing name adds a null, which differs from each expected value, so a
    // property left out of the output is reported as a failure with its name.
    EXPECT_EQ(got[e.name], e.value) << e.name;
  }
  // The local document's path is the one the start sequence reads.
  const std::string xmlpath = got["xmlpath"].get<std::string>();
  // Only the last nine characters can be compared, since the folder in front is a scratch folder
  // that changes from run to run. The path must also be longer than these nine, so a bare
  // "/Data.xml" is not accepted.
  EXPECT_GT(xmlpath.size(), std::string("/Data.xml").size());
  EXPECT_EQ(xmlpath.substr(xmlpath.size() - 9), "/Data.xml");
  EXPECT_TRUE(got["adorder"].is_array());
}

TEST_F(AdconfigCheck, AnOrderEndsAtItsFirstNull) {
  std::string doc = plain("doc.xml", {{"Inster_GPAdOrder", "admob,null,fb"}, {"Video_AdOrder", "null"}});
  ToolRun run = run_tool({"check", "--plain", doc});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // A keyword before the null has a position and no remark. The null is itself a row, at position
  // 1 in order 1 and at position 0 in order 3, where it leaves the list without a usable keyword.
  EXPECT_EQ(order_row(run.out, "1  \"admob\""), "0") << run.out;
  EXPECT_EQ(order_row(run.out, "1  \"null\""), "1   <- ends the list: later keywords are never tried") << run.out;
  EXPECT_EQ(order_row(run.out, "3  \"null\""), "0   <- ends the list: later keywords are never tried") << run.out;
}

// An Audience Network placement with an empty tier id gets one warning naming the empty
// ones: the game never requests an empty id. The shipped chain has every tier filled.
TEST_F(AdconfigCheck, AnEmptyTierIdIsWarnedAbout) {
  const std::string warning = "warning: empty tier id FB_2InterId: the game counts that tier as failed";
  // Of the three interstitial tiers only the middle one is empty, so the warning must name
  // FB_2InterId alone. The native attributes are absent, which leaves all three of those ids
  // empty; they are named together in one warning.
  std::string doc = plain("doc.xml", {{"FbInter_ID", "a"}, {"FbInterN_ID", ""}, {"FbInterN2_ID", "c"}});
  ToolRun run = run_tool({"check", "--plain", doc});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find(warning), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("warning: empty tier id FB_NativeId, FB_2NativeId, FB_3NativeId:"), std::string::npos)
      << run.out;
  ToolRun json = run_tool({"check", "--plain", "--json", doc});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_TRUE(parse_json(json.out).is_object());  // standard output stays one JSON object
  // With --json the warning moves to standard error and gets the tool's prefix, so that standard
  // output can still be parsed.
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
  // The folder was empty before the run, so anything found now was left behind by the tool.
  EXPECT_TRUE(fs::is_empty(scratch));
}

TEST(AdconfigBuild, TheToolCarriesNoTestHelpers) {
  // Names of classes and functions linked into a program can be found in its bytes as symbols or
  // type names, so a plain search shows whether test code got in. The check for an empty file
  // matters: in an empty string none of the names would be found either.
  const std::string binary = read_bytes(kTool);
  ASSERT_FALSE(binary.empty());
  for (const char* name : {"TempFolder", "testing::Test", "gtest"}) {
    EXPECT_EQ(binary.find(name), std::string::npos) << name;
  }
}

TEST_F(AdconfigCheck, InstalledAppsAreLeftOutOfThePromotionLists) {
  const std::string zombie = sample_attribute("global.xml", "PakgeB");
  const std::string airstrike = sample_attribute("global.xml", "FULAdB");
  // The test rests on these two entries naming the packages passed to --installed below. If the
  // samples change, it stops here with a clear cause and does not report a wrong list.
  ASSERT_NE(zombie.find("com.ironcladmobile.zombiefrontier.png"), std::string::npos);
  ASSERT_NE(airstrike.find("com.ironcladmobile.airstrike.png"), std::string::npos);
  const std::vector<std::string> chain{sample("local.xml"), sample("account.xml"), sample("global.xml")};

  Json all = check_json(chain);
  std::vector<std::string> args{"--installed",
                                "com.ironcladmobile.zombiefrontier,com.ironcladmobile.airstrike"};
  args.insert(args.end(), chain.begin(), chain.end());
  Json installed = check_json(args);

  Json icons = all["Iconlist"];
  // The expected list is the full one with a single entry taken out, so the comparison also shows
  // that the others are all there and still in their order.
  icons.erase(std::find(icons.begin(), icons.end(), Json(zombie)));
  EXPECT_EQ(installed["Iconlist"], icons);
  Json cards = all["FullInst_list"];
  cards.erase(std::find(cards.begin(), cards.end(), Json(airstrike)));
  EXPECT_EQ(installed["FullInst_list"], cards);
  // The entries themselves are kept as read.
  EXPECT_EQ(installed["ICON_AdB"], zombie);
}

TEST_F(AdconfigCheck, AnAccountDocumentsIdsSwitchesAndAddressesAreIgnored) {
  // The two documents disagree on each shared setting, so each result tells which one was used.
  // The account also switches CheckAdmb on, which the local one leaves out; checkAdmob must still
  // be false afterwards.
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
  // Order 1 was "fb,admob" after the local document and is now the account's "cb". Order 0 is
  // given by neither document, so it shows the default list.
  EXPECT_EQ(orders[1], "cb");
  EXPECT_EQ(orders[0], "admob,unity,fb,adcolony");
}

TEST_F(AdconfigCheck, KindFollowsThePlaceInTheChainUnlessGiven) {
  // One document, applied as each kind; the walk's rules per kind decide the outcome.
  std::string doc = plain("doc.xml", {{"Unity_ID", "U"},
                                      {"CheckAdmb", "true"},
                                      {"Inster_StartAdOrder", "cb,fb"},
                                      {"CheckAdIcon", "true"},
                                      {"PakgeA", "http://127.0.0.1:8642/com.example.app.png"}});
  // Without CheckAdmb a global document's order attributes are ignored. Applied alone as global it
  // leaves the order table with no rows, while as the first, local document it still gives
  // "cb,fb".
  std::string no_admob = plain("no_admob.xml", {{"Unity_ID", "U"}, {"Inster_StartAdOrder", "cb,fb"}});
  struct Case {
    std::vector<std::string> args;
    std::string type_xml;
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
    for (const std::string& arg : c.args) shown += fs::path(arg).filename().string() + " ";
    SCOPED_TRACE(shown);
    Json store = check_json(c.args);
    EXPECT_EQ(store["type_xml"], c.type_xml);
    EXPECT_EQ(store["UnityId"], c.unity);
    EXPECT_EQ(store["checkAdmob"], c.admob);
    EXPECT_EQ(store["checkAdIcon"], c.icons);
    // The one PakgeA entry is listed exactly when checkAdIcon ended up on, so the expected size
    // follows from the same column as the switch.
    EXPECT_EQ(store["Iconlist"].size(), c.icons ? 1u : 0u);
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
    // The samples are encrypted here with the test's own pass phrase, so the comparison does not
    // depend on the envelopes the build made.
    Result<std::string> envelope = StringCipher::Encrypt(read_bytes(sample(name)), kPass);
    ASSERT_TRUE(envelope.ok());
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
  // erase returns how many members it removed. Expecting 1 shows that xmlpath was present in both
  // results before it is left out; all the rest must be equal.
  EXPECT_EQ(from_envelopes.erase("xmlpath"), 1u);
  EXPECT_EQ(from_plain.erase("xmlpath"), 1u);
  EXPECT_EQ(from_envelopes, from_plain);
}

TEST_F(AdconfigCheck, TheReportShowsEachChangeAndTheWholeStore) {
  std::string local = plain("local.xml", {{"Unity_ID", "4172839"}, {"CheckNative_Load", "true"}});
  // CheckAdmob is close to the real attribute CheckAdmb but is not read, and Unity_ID is real but
  // has no effect in an account document. The two must get different notes.
  std::string account = plain(
      "account.xml", {{"Unity_ID", "ignored"}, {"Inster_GPAdOrder", "fb,unityad"}, {"CheckAdmob", "true"}});
  ToolRun run = run_tool({"check", "--plain", local, account});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string& out = run.out;
  auto has = [&out](const std::string& text) { return out.find(text) != std::string::npos; };
  EXPECT_TRUE(has(local + " (local document, type_xml local):\n")) << out;
  EXPECT_TRUE(has("  UnityId: \"\" \u2192 \"4172839\"\n")) << out;
  EXPECT_TRUE(has("  checkNative_Loading: false \u2192 true\n")) << out;
  // The local document gives no orders, yet its table is filled with defaults. The account's
  // "fb,unityad" then replaces that default for order 1, and the report must show the two steps
  // one after the other.
  EXPECT_TRUE(has("  order list 1: (none) \u2192 \"fb,unity,admob,adcolony\"\n")) << out;
  EXPECT_TRUE(has(account + " (account document, type_xml Acount):\n")) << out;
  EXPECT_TRUE(has("  order list 1: \"fb,unity,admob,adcolony\" \u2192 \"fb,unityad\"\n")) << out;
  // What the game would silently ignore is pointed out.
  EXPECT_TRUE(has("note: ADDIDs #1: unknown attribute CheckAdmob is ignored")) << out;
  EXPECT_TRUE(has("note: ADDIDs #1: Unity_ID is ignored: an account document changes no ids")) << out;
  // The arrow after the old value would mean that the account document had changed the id. The
  // note alone must appear, and no change line.
  EXPECT_FALSE(has("UnityId: \"4172839\" \u2192")) << out;
  // The whole store and the order table follow, marking keywords that select nothing.
  EXPECT_TRUE(has("Configuration store after 2 documents:\n")) << out;
  EXPECT_TRUE(has("  UnityId = \"4172839\"\n")) << out;
  EXPECT_TRUE(has("  Iconlist = []\n")) << out;
  EXPECT_EQ(order_row(out, "1  \"unityad\""), "1") << out;
  // "unity" comes from the default list and still gets the remark, while "unityad" in the row
  // checked above gets none: the remark goes by the keyword and not by where it came from.
  EXPECT_EQ(order_row(out, "0  \"unity\""), "1   <- not a network keyword: passed over") << out;
}

TEST_F(AdconfigCheck, NotesPointAtWhatTheGameWouldSilentlyIgnore) {
  // Each document holds little besides the setting in question, so a note can come only from it.
  // Cases with an empty note are as important: they expect no note of any kind, which keeps
  // correct documents free of false warnings.
  struct Case {
    const char* kind;
    std::map<std::string, std::string> attributes;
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
    SCOPED_TRACE(std::string(c.kind) + " " + c.attributes.begin()->first);
    ToolRun run = run_tool({"check", "--plain", "--kind", c.kind, plain("doc.xml", c.attributes)});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // For an empty expectation the search is for "note:" anywhere in the report. Otherwise the
    // text must follow the element's number, which is 1 because the document has a single ADDIDs
    // element.
    if (c.note.empty()) {
      EXPECT_EQ(run.out.find("note:"), std::string::npos) << run.out;
    } else {
      EXPECT_NE(run.out.find("note: ADDIDs #1: " + c.note), std::string::npos) << run.out;
    }
  }
  // Settings outside ADDIDs are pointed out too.
  std::string path = folder.path() + "/typo.xml";
  // XML names are case-sensitive, so AddIDs is a different element. It gives two notes, one for
  // the element that is ignored and one for the ADDIDs that is missing, and the report says that
  // nothing changed.
  write_bytes(path, "<Config><AddIDs Unity_ID=\"1\" /></Config>");
  ToolRun typo = run_tool({"check", "--plain", path});
  EXPECT_NE(typo.out.find("note: element <AddIDs> is ignored"), std::string::npos) << typo.out;
  EXPECT_NE(typo.out.find("note: no <ADDIDs> element under the root"), std::string::npos) << typo.out;
  EXPECT_NE(typo.out.find("  no changes\n"), std::string::npos) << typo.out;
}

TEST_F(AdconfigCheck, NoAttributeTheWalkReadsIsCalledUnknown) {
  // Every attribute of the local sample, plus every promotion entry.
  pugi::xml_document sample_document;
  ASSERT_TRUE(sample_document.load_file(sample("local.xml").c_str()));
  // Collected in a map so that the promotion entries added below replace those of the sample and
  // no attribute is written twice, which would not be valid XML.
  std::map<std::string, std::string> attributes;
  for (pugi::xml_attribute a : sample_document.document_element().child("ADDIDs").attributes()) {
    attributes[a.name()] = a.value();
  }
  // The icon entries run from A to J and the full-screen ones from A to F. A letter the tool's
  // list lacks would show up as an unknown attribute.
  for (char letter = 'A'; letter <= 'J'; ++letter)
    attributes[std::string("Pakge") + letter] = "http://h/a.png";
  for (char letter = 'A'; letter <= 'F'; ++letter)
    attributes[std::string("FULAd") + letter] = "http://h/b.png";
  for (const auto& [kind, name] : {std::pair{"local", "l.xml"}, {"global", "g.xml"}}) {
    ToolRun run = run_tool({"check", "--plain", "--kind", kind, plain(name, attributes)});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out.find("unknown attribute"), std::string::npos) << run.out;
  }
  // In the second place both samples are applied as account documents, global.xml included. This
  // covers the kind left out of the loop above: an attribute may be ignored for an account but
  // must not be called unknown.
  for (const char* name : {"account.xml", "global.xml"}) {
    ToolRun run = run_tool({"check", "--plain", sample("local.xml"), sample(name)});
    EXPECT_EQ(run.out.find("unknown attribute"), std::string::npos) << run.out;
  }
}

// --- failures

TEST(AdconfigErrors, EachFailureIsOneLineAndExitOne) {
  TempFolder folder;
  const std::string good = folder.path() + "/good.xml";
  write_bytes(good, "<C><ADDIDs Unity_ID=\"1\" /></C>");
  const std::string malformed = folder.path() + "/malformed.xml";
  // The ADDIDs tag is never closed, so the XML parser must refuse the document.
  write_bytes(malformed, "<C><ADDIDs Unity_ID=\"1\" </C>");
  const std::string envelope = folder.path() + "/doc.txt";
  // Built so that the wrong pass phrase used below is certain to be refused. A plain Encrypt would
  // now and then give an envelope that opens to nonsense and so a different message.
  write_bytes(envelope, envelope_refusing("<C/>", kPass, "Wrong-pass-phr!"));
  const std::string broken_xml_envelope = folder.path() + "/broken.txt";
  // The envelope itself opens with the right pass phrase; what fails is the cut-off XML inside.
  // The message must still name the envelope's file.
  write_bytes(broken_xml_envelope, StringCipher::Encrypt("<C><ADDIDs", kPass).value());
  const std::string missing = folder.path() + "/missing.xml";
  const std::string empty_pass = folder.path() + "/empty-pass";
  // The first line is empty and the second is not. The tool must report the empty line and not go
  // on to the next one.
  write_bytes(empty_pass, "\nsecond line\n");
  const std::string long_pass = folder.path() + "/long-pass";
  // 1025 characters are one more than the 1 KiB the message names; the line break is not counted
  // among them.
  write_bytes(long_pass, std::string(1025, 'p') + "\n");
  const std::string big = folder.path() + "/big.xml";
  // The tags take 3 + 4 = 7 characters, so 8388608 - 6 spaces and 7 characters of markup make
  // 8388609 bytes.
  write_bytes(big, "<C>" + std::string((8 << 20) - 6, ' ') + "</C>");  // one byte over
  const std::string fifo = folder.path() + "/fifo";
  // Nobody writes into this FIFO. A tool that opened it for reading in the usual way would wait
  // without end, so its type must be found out first.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Env right{{"FPS_CONFIG_PASSPHRASE", kPass}};
  Env wrong{{"FPS_CONFIG_PASSPHRASE", "Wrong-pass-phr!"}};

  // One row per mistake: the arguments, the environment, the standard input and a part of the
  // message. Where a pass phrase is given although the mistake lies elsewhere, it makes sure that
  // the failure is not just a missing phrase.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    Env env;
    std::string input;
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
      {"standard input too large", {"encrypt"}, right, std::string((8 << 20) + 1, 'x'), "standard input: larger than 8 MiB"},
      {"a device as a document", {"check", "--plain", "/dev/null"}, {}, "", "/dev/null: not a regular file"},
      {"a device as input", {"encrypt", "/dev/null"}, right, "", "/dev/null: not a regular file"},
      {"a FIFO as a document", {"check", "--plain", fifo}, {}, "", "fifo: not a regular file"},
      {"pass phrase file starts empty",
       {"encrypt", "--pass-phrase-file", empty_pass},
       right,
       "",
       "empty line"},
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
      {"output into a folder that takes no new file", {"encrypt", good, "-o", "/proc/version"}, right, "",
       "cannot write /proc/version: cannot create a file in /proc ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolRun run = run_tool(c.args, c.env, c.input);
    // Standard output must be empty in each case. In the malformed XML case the first document is
    // good, so this also shows that nothing is printed until all documents have been read.
    expect_one_line_failure(run, c.name);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
}

TEST(AdconfigErrors, AMistypedOptionValueIsNotRepeated) {
  // The pass phrase typed where an option's name or the pass phrase file's name belongs.
  const std::vector<std::vector<std::string>> runs = {
      {"encrypt", "--pass-phrase=" + std::string(kPass)},
      {"encrypt", "--pass-phrase-file", kPass},
      {"--pass-phrase-file=" + std::string(kPass), "decrypt"},
      {"check", "--pass-phrase-file", kPass, sample("local.xml")},
  };
  // The phrase is given as an option's value, as a file name and in front of the command. Each run
  // fails, since there is no such option or file, and the message must say why without repeating
  // the typed value.
  for (const std::vector<std::string>& args : runs) {
    SCOPED_TRACE(args.front() + " " + args.at(1));
    ToolRun run = run_tool(args, {}, "<C/>");
    expect_one_line_failure(run, "a mistyped value");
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
  EXPECT_NE(run.out.find("UnityId"), std::string::npos) << run.out;
  // After it, an option's name is a file's.
  ToolRun after = run_tool({"check", "--", "--plain", good}, Env{{"FPS_CONFIG_PASSPHRASE", kPass}});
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
  // Encrypted with another pass phrase and drawn until kPass is refused. The two runs that use it
  // are therefore sure to fail, and the messages of a failed decryption are searched as well.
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
    // Some of these runs succeed and others fail on purpose. Only a normal exit is asked for,
    // because a crash could have cut off the output that is being searched.
    EXPECT_GE(run.exit_code, 0);
    EXPECT_EQ(run.out.find(kPass), std::string::npos);
    EXPECT_EQ(run.err.find(kPass), std::string::npos);
  }
}

// --- serve

size_t collect(char* data, size_t size, size_t count, void* into) {
  // libcurl may call this several times for one response, so the data is appended, with its
  // length, since images contain NUL bytes. Returning less than the full count would make libcurl
  // stop the transfer with an error.
  static_cast<std::string*>(into)->append(data, size * count);
  return size * count;
}

struct Fetched {
  // Stays 0 when no response came, so a comparison with an expected status fails in that case too.
  long status = 0;
  std::string body;
};

// GETs `url` with the path sent exactly as written ("/../x" is not tidied up first), and with
// `host` as the Host header when given.
Fetched fetch(const std::string& url, const std::string& host = "") {
  Fetched fetched;
  CURL* curl = curl_easy_init();
  EXPECT_NE(curl, nullptr);
  if (curl == nullptr) return fetched;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &fetched.body);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
  // The star switches off any proxy set in the environment of the test process, which could not
  // reach this machine's loopback server.
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_slist* headers = nullptr;
  if (!host.empty()) {
    // A Host header given here replaces the one libcurl would write from the address. The list
    // must stay alive until curl_easy_perform has returned and is freed after it; freeing the null
    // list of a plain fetch does nothing.
    headers = curl_slist_append(headers, ("Host: " + host).c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  }
  CURLcode done = curl_easy_perform(curl);
  curl_slist_free_all(headers);
  EXPECT_EQ(done, CURLE_OK) << url << ": " << curl_easy_strerror(done);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &fetched.status);
  curl_easy_cleanup(curl);
  return fetched;
}

// Starts `serve DIR --port 0` and returns the base address it announces ("" on failure).
std::string started(Child& server, const std::string& site) {
  // Waits for the line the server prints once it runs, so a test that fetches afterwards does not
  // race with the start. The result is without the final slash, as the paths that are added begin
  // with one.
  std::string line = server.read_line();
  const std::string head = "Serving " + site + " on http://127.0.0.1:";
  EXPECT_EQ(line.rfind(head, 0), 0u) << "'" << line << "'";
  if (line.rfind(head, 0) != 0 || line.back() != '/') return "";
  // The words around the folder take 8 + 4 = 12 characters. For a folder "/s" the address starts
  // at index 14, and its length is the line's size less 1 for the slash and less 14.
  return line.substr(std::string("Serving " + site + " on ").size(), line.size() - 1 - (site.size() + 12));
}

// Makes `path` readable by everyone or by its owner only, whatever the umask.
void set_readable_by_others(const std::string& path, bool others) {
  // The modes are set outright after the file is written, because the umask of whoever runs the
  // tests would otherwise decide whether the server may hand the file out.
  fs::permissions(path, others ? fs::perms(0644) : fs::perms(0600));
}

// A test folder others may enter (temporary folders start private to their owner), so what
// is served from it is judged by its own modes.
void open_to_others(const TempFolder& folder) { fs::permissions(folder.path(), fs::perms(0755)); }

// A connection to the server that sends `text` and then waits.
class RawClient {
 public:
  // Speaks to the server below the HTTP level, so a test can send an unfinished request that an
  // HTTP library would not produce. The connection stays open until the object is destroyed.
  RawClient(int port, const std::string& text) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Sending is tried only after the connection is made, and connected_ becomes true only if the
    // whole text was accepted. MSG_NOSIGNAL turns writing to a closed connection into an error and
    // not a signal.
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
  }
  ~RawClient() { ::close(fd_); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;
  bool connected() const { return connected_; }
  // Everything the server sends until it closes the connection; a guard of 20 s against a
  // server that never does, not a measure of time.
  std::string read_to_end() {
    std::string got;
    char buffer[4096];
    while (true) {
      pollfd p{fd_, POLLIN, 0};
      // The limit applies to each wait and starts again whenever data arrives. The added words
      // make a connection that was never closed visible in the failed comparison.
      if (::poll(&p, 1, 20000) <= 0) return got + "(still open)";
      ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      // Zero is an orderly close and a negative value an error such as a reset. Both end the
      // reading, and what was received before is returned.
      if (n <= 0) return got;
      got.append(buffer, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

TEST(AdconfigServe, ServesTheFolderOnlyAndStopsCleanly) {
  TempFolder folder;
  open_to_others(folder);
  const std::string site = folder.path() + "/site";
  fs::create_directories(site + "/images");
  const std::string document_bytes = "QUJDRA==\n";
  // The length of 16 is given because the bytes contain NULs; as a plain literal the text would
  // end after the first eight.
  const std::string image_bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  write_bytes(site + "/account.txt", document_bytes);
  write_bytes(site + "/images/com.example.app.png", image_bytes);
  write_bytes(site + "/.hidden", "hidden");
  set_readable_by_others(site + "/account.txt", true);
  set_readable_by_others(site + "/images/com.example.app.png", true);
  // The hidden file and the others are made readable on purpose, so a refusal below can come only
  // from the name or the path and not from the mode.
  set_readable_by_others(site + "/.hidden", true);
  write_bytes(folder.path() + "/secret.txt", "top secret");
  // The secret lies outside the served folder, and the link inside leads to it. The server must
  // judge where a path ends up and not just how it is spelt.
  fs::create_symlink(folder.path() + "/secret.txt", site + "/link.txt");

  // Port 0 lets the system choose a free port, so tests can run side by side. The real number is
  // known only from the line the server prints.
  Child server({"serve", site, "--port", "0"}, {});
  ASSERT_GT(server.pid(), 0);
  std::string line = server.read_line();
  const std::string head = "Serving " + site + " on http://127.0.0.1:";
  ASSERT_EQ(line.rfind(head, 0), 0u) << "'" << line << "'";
  ASSERT_EQ(line.back(), '/') << line;
  // What stands between the known beginning and the final slash must be a plain number, and not
  // the 0 that was asked for.
  std::string port = line.substr(head.size(), line.size() - head.size() - 1);
  ASSERT_FALSE(port.empty());
  ASSERT_EQ(port.find_first_not_of("0123456789"), std::string::npos) << line;
  ASSERT_NE(port, "0");
  const std::string base = "http://127.0.0.1:" + port;

  Fetched doc = fetch(base + "/account.txt");
  EXPECT_EQ(doc.status, 200);
  EXPECT_EQ(doc.body, document_bytes);
  Fetched image = fetch(base + "/images/com.example.app.png");
  EXPECT_EQ(image.status, 200);
  EXPECT_EQ(image.body, image_bytes);

  // Paths that lead out of the folder, written plainly, percent-encoded or through a link, get
  // 403. A hidden file, a folder or a missing name gets 404, so the answer does not reveal that a
  // hidden file exists.
  struct Refused {
    std::string path;
    long status;
  } refused[] = {
      {"/../secret.txt", 403},
      {"/images/../../secret.txt", 403},
      {"/%2e%2e/secret.txt", 403},
      {"/..%2fsecret.txt", 403},
      {"/link.txt", 403},  // a link that leads outside
      {"/.hidden", 404},
      {"/", 404},  // no listings
      {"/images", 404},
      {"/nothing.png", 404},
  };
  for (const Refused& r : refused) {
    Fetched got = fetch(base + r.path);
    EXPECT_EQ(got.status, r.status) << r.path;
    // The status alone is not enough: the bodies are searched as well, in case an error page
    // carried the content along.
    EXPECT_EQ(got.body.find("top secret"), std::string::npos) << r.path;
    EXPECT_EQ(got.body.find("hidden\n"), std::string::npos) << r.path;
  }

  ToolRun stopped = server.stop(SIGTERM);
  EXPECT_EQ(stopped.exit_code, 0) << stopped.err;
}

TEST(AdconfigServe, ServesOnlyWhatOthersMayReadAndNoHiddenFileThroughALink) {
  TempFolder folder;
  open_to_others(folder);
  const std::string site = folder.path() + "/site";
  // Hidden names are tried both as a file and as a folder. The links made below have ordinary
  // names, so a check of the requested path alone would let their targets through.
  fs::create_directories(site + "/.keys");
  write_bytes(site + "/open.txt", "open\n");
  write_bytes(site + "/owner-only.txt", "owner only\n");
  write_bytes(site + "/.hidden", "hidden\n");
  write_bytes(site + "/.keys/key.txt", "key\n");
  for (const char* name : {"/open.txt", "/.hidden", "/.keys/key.txt"}) set_readable_by_others(site + name, true);
  // The one file here whose mode forbids others to read it. The server runs as its owner and could
  // open it, so the 403 must come from a look at the mode.
  set_readable_by_others(site + "/owner-only.txt", false);
  fs::create_symlink(site + "/.hidden", site + "/alias.txt");
  fs::create_symlink(".keys", site + "/keys");
  // Shows that links are not refused as such: this one leads to a visible, readable file inside
  // the folder and must give 200.
  fs::create_symlink("open.txt", site + "/open-link.txt");

  Child server({"serve", site, "--port", "0"}, {});
  const std::string base = started(server, site);
  ASSERT_FALSE(base.empty());
  struct Case {
    std::string path;
    long status;
    std::string body;  // for 200 only
  } cases[] = {
      {"/open.txt", 200, "open\n"},
      {"/open-link.txt", 200, "open\n"},  // a link to a visible file inside is fine
      {"/owner-only.txt", 403, ""},
      {"/alias.txt", 404, ""},
      {"/keys/key.txt", 404, ""},
  };
  for (const Case& c : cases) {
    Fetched got = fetch(base + c.path);
    EXPECT_EQ(got.status, c.status) << c.path;
    if (c.status == 200) {
      EXPECT_EQ(got.body, c.body) << c.path;
    } else {
      for (const char* secret : {"owner only", "hidden", "key\n"})
        EXPECT_EQ(got.body.find(secret), std::string::npos) << c.path;
    }
  }
  EXPECT_EQ(server.stop(SIGTERM).exit_code, 0);
}

TEST(AdconfigServe, AnswersOnlyItsOwnHostAndLogsControlBytesEscaped) {
  TempFolder folder;
  open_to_others(folder);
  write_bytes(folder.path() + "/a.txt", "a\n");
  set_readable_by_others(folder.path() + "/a.txt", true);
  Child server({"serve", folder.path(), "--port", "0"}, {});
  const std::string base = started(server, folder.path());
  ASSERT_FALSE(base.empty());
  const std::string port = base.substr(std::string("http://127.0.0.1:").size());
  // The host must match in full, port included. A missing port, the port with a further digit and
  // a name that merely begins with localhost all get 421, so comparing only the beginning would
  // not pass.
  struct Case {
    std::string host;
    long status;
  } cases[] = {
      {"127.0.0.1:" + port, 200},  {"localhost:" + port, 200},    {"attacker.example:" + port, 421},
      {"127.0.0.1", 421},          {"127.0.0.1:" + port + "0", 421}, {"localhost.attacker.example:" + port, 421},
  };
  for (const Case& c : cases) {
    Fetched got = fetch(base + "/a.txt", c.host);
    EXPECT_EQ(got.status, c.status) << c.host;
    // Ties the two results together: the file's content comes with a 200 and with no other status.
    EXPECT_EQ(got.body == "a\n", c.status == 200) << c.host;
  }
  // A request path cannot add lines of its own to the log.
  EXPECT_EQ(fetch(base + "/x%0d%0aGET%20/forged%20200%1b%7f").status, 404);
  // The log is read only after the server has stopped, when its standard error has been collected
  // to the end.
  ToolRun stopped = server.stop(SIGTERM);
  EXPECT_EQ(stopped.exit_code, 0);
  EXPECT_EQ(stopped.err.find("\nGET /forged"), std::string::npos) << stopped.err;
  EXPECT_EQ(stopped.err.find('\r'), std::string::npos) << stopped.err;
  EXPECT_EQ(stopped.err.find('\x1b'), std::string::npos) << stopped.err;
  EXPECT_NE(stopped.err.find("GET /x\\x0d\\x0aGET /forged 200\\x1b\\x7f 404\n"), std::string::npos)
      << stopped.err;
}

TEST(AdconfigServe, RefusesAFolderThatHoldsThePassPhrase) {
  TempFolder folder;
  open_to_others(folder);
  // The marks of a refused folder are placed at different depths: directly in it, two folders down
  // and, for the pass phrase file, under "a/b". Looking at the top level alone would miss the last
  // two.
  fs::create_directories(folder.path() + "/build");
  write_bytes(folder.path() + "/build/CMakeCache.txt", "# cache\n");
  fs::create_directories(folder.path() + "/project/sub/build");
  write_bytes(folder.path() + "/project/sub/build/CMakeCache.txt", "# cache\n");
  fs::create_directories(folder.path() + "/deep/a/b");
  write_bytes(folder.path() + "/deep/a/b/config-pass-phrase", "secret\n");
  for (const std::string& dir : {folder.path() + "/build", kBuildDir, kBuildDir + "/private",
                                 std::string(FPS_SOURCE_DIR), folder.path() + "/project",
                                 folder.path() + "/deep"}) {
    SCOPED_TRACE(dir);
    Child server({"serve", dir, "--port", "0"}, {});
    // A server that starts anyway is stopped, so the test fails instead of hanging.
    std::string line = server.read_line();
    EXPECT_EQ(line, "");
    // A line means that the server is running and must be stopped by a signal. Without a line it
    // should have ended by itself, and finish() collects its message and exit code.
    ToolRun run = line.empty() ? server.finish("") : server.stop(SIGTERM);
    if (!line.empty()) continue;
    expect_one_line_failure(run, dir);
    EXPECT_NE(run.err.find("adconfig serve build/publisher"), std::string::npos) << run.err;
  }
}

TEST(AdconfigServe, AFileInAFolderOthersCannotEnterIsNotServed) {
  TempFolder folder;
  open_to_others(folder);
  const std::string site = folder.path() + "/site";
  fs::create_directories(site + "/closed");
  write_bytes(site + "/open.txt", "open\n");
  write_bytes(site + "/closed/inside.txt", "inside\n");
  set_readable_by_others(site + "/open.txt", true);
  set_readable_by_others(site + "/closed/inside.txt", true);
  // The file inside has mode 0644 and only its folder is closed. A check of the file's own mode
  // would let it through, so the folders on the way must be judged too.
  fs::permissions(site + "/closed", fs::perms(0700));
  Child server({"serve", site, "--port", "0"}, {});
  const std::string base = started(server, site);
  ASSERT_FALSE(base.empty());
  EXPECT_EQ(fetch(base + "/open.txt").status, 200);
  Fetched inside = fetch(base + "/closed/inside.txt");
  EXPECT_EQ(inside.status, 403);
  EXPECT_EQ(inside.body.find("inside"), std::string::npos);
  // The same for the served folder itself under a private parent.
  fs::permissions(folder.path(), fs::perms(0700));
  // The same request was answered with 200 a moment ago by the same server. The modes are
  // therefore looked up for each request and not once at the start.
  EXPECT_EQ(fetch(base + "/open.txt").status, 403);
  EXPECT_EQ(server.stop(SIGTERM).exit_code, 0);
}

TEST(AdconfigServe, SlowClientsBlockNobodyAreCutAtTheDeadlineAndDoNotHoldTheStop) {
  TempFolder folder;
  open_to_others(folder);
  write_bytes(folder.path() + "/a.txt", "a\n");
  set_readable_by_others(folder.path() + "/a.txt", true);
  // A deadline of one second keeps the test short, as it has to wait for one unfinished request to
  // run out of time.
  Child server({"serve", folder.path(), "--port", "0", "--deadline", "1"}, {});
  const std::string base = started(server, folder.path());
  ASSERT_FALSE(base.empty());
  const int port = std::stoi(base.substr(base.rfind(':') + 1));
  // More clients than a worker pool would have, each with half a request head.
  std::vector<std::unique_ptr<RawClient>> slow;
  for (int i = 0; i < 20; ++i) {
    // The blank line that ends a request head is missing, so the server keeps waiting for more.
    // The objects are held by pointer because RawClient cannot be copied, and the vector keeps the
    // connections open.
    slow.push_back(std::make_unique<RawClient>(port, "GET /a.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    ASSERT_TRUE(slow.back()->connected());
  }
  // This fetch is made while the unfinished requests are still open. A server that handled one
  // connection after another would answer it only once the others had timed out.
  Fetched fast = fetch(base + "/a.txt");
  EXPECT_EQ(fast.status, 200);
  EXPECT_EQ(fast.body, "a\n");
  // A head still unfinished at the deadline ends the connection, with a 408.
  EXPECT_EQ(slow.front()->read_to_end().rfind("HTTP/1.1 408", 0), 0u);
  // Stopping ends the connections still waiting instead of waiting for them.
  std::vector<std::unique_ptr<RawClient>> waiting;
  for (int i = 0; i < 14; ++i) waiting.push_back(std::make_unique<RawClient>(port, "GET /a.txt HTTP/1.1\r\n"));
  // The waiting clients are still alive here and are closed only at the end of the test, so the
  // server has to end these connections itself.
  ToolRun stopped = server.stop(SIGTERM);
  EXPECT_EQ(stopped.exit_code, 0) << stopped.err;
}

// The head limit holds for a head that arrives in one read as for one that trickles in.
TEST(AdconfigServe, ARequestHeadOverTheLimitIsRefusedHoweverItArrives) {
  TempFolder folder;
  open_to_others(folder);
  write_bytes(folder.path() + "/a.txt", "a\n");
  set_readable_by_others(folder.path() + "/a.txt", true);
  Child server({"serve", folder.path(), "--port", "0"}, {});
  const std::string base = started(server, folder.path());
  ASSERT_FALSE(base.empty());
  const int port = std::stoi(base.substr(base.rfind(':') + 1));
  // The head is complete, with its blank line at the end and a correct Host, so the refusal can
  // only be due to its size. The filler alone is 20480 bytes.
  const std::string head = "GET /a.txt HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                           "\r\nX-Filler: " + std::string(20 * 1024, 'f') + "\r\n\r\n";
  RawClient whole(port, head);
  ASSERT_TRUE(whole.connected());
  EXPECT_EQ(whole.read_to_end().rfind("HTTP/1.1 431", 0), 0u);
  EXPECT_EQ(fetch(base + "/a.txt").status, 200);  // a head within the limit is served
  ToolRun stopped = server.stop(SIGTERM);
  EXPECT_EQ(stopped.exit_code, 0) << stopped.err;
}

TEST(AdconfigServe, ASecondServerOnTheSamePortIsRefusedAndSaysWhy) {
  TempFolder folder;
  open_to_others(folder);
  Child first({"serve", folder.path(), "--port", "0"}, {});
  const std::string base = started(first, folder.path());
  ASSERT_FALSE(base.empty());
  const std::string port = base.substr(base.rfind(':') + 1);
  // The first server must still be running, so its Child stays in scope until the end. The second
  // is expected to end by itself, which is why the one-shot run_tool is enough.
  ToolRun second = run_tool({"serve", folder.path(), "--port", port});
  expect_one_line_failure(second, "second server");
  EXPECT_NE(second.err.find("127.0.0.1:" + port + ": the port is taken"), std::string::npos) << second.err;
  // Shows that the failed second start did not disturb the first server, which still stops in the
  // normal way.
  EXPECT_EQ(first.stop(SIGTERM).exit_code, 0);
}

TEST(AdconfigServe, StopsCleanlyOnInterruptToo) {
  TempFolder folder;
  open_to_others(folder);
  // The port is given with "=" here, so this form of the option is covered along with the second
  // stop signal.
  Child server({"serve", folder.path(), "--port=0"}, {});
  ASSERT_NE(server.read_line().find("on http://127.0.0.1:"), std::string::npos);
  ToolRun stopped = server.stop(SIGINT);
  EXPECT_EQ(stopped.exit_code, 0) << stopped.err;
}

// --- what the build made

TEST(AdconfigBuild, ShipsTheLocalDocumentAndThePublisherFolder) {
  // The built files are opened with the pass phrase of the configuration and not with kPass, which
  // belongs to the envelopes made by the tests.
  const std::string pass = configuration_pass_phrase();
  struct Shipped {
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
    // Byte-exact comparison with the sample: an envelope left over from before a change to the
    // sample would be found here.
    EXPECT_EQ(text.value(), read_bytes(s.source));
  }
  // Everything the sample documents point at on the loopback server is in the folder.
  const std::string prefix = "http://127.0.0.1:8642/";
  // Counts the addresses that were followed. Without the lower limit at the end, a changed prefix
  // would make the loop skip each value and the test pass without checking a file.
  int addresses = 0;
  for (const char* name : {"local.xml", "account.xml", "global.xml"}) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(sample(name).c_str()));
    for (pugi::xml_attribute a : document.document_element().child("ADDIDs").attributes()) {
      std::string value = a.value();
      if (value.rfind(prefix, 0) != 0) continue;
      ++addresses;
      // What follows the prefix is taken as a path below the publisher folder, so an address
      // ending in "images/a.png" must exist there as images/a.png.
      std::string file = kBuildDir + "/publisher/" + value.substr(prefix.size());
      ASSERT_TRUE(fs::exists(file)) << name << " " << a.name() << " -> " << file;
      // The size is tested first because the subtraction would wrap round for a value shorter than
      // the extension. Images are checked by the 8-byte PNG signature, so an empty or wrong file
      // under the right name is noticed.
      if (value.size() > 4 && value.substr(value.size() - 4) == ".png") {
        EXPECT_EQ(read_bytes(file).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << file;
      }
    }
  }
  EXPECT_GE(addresses, 2);
  // The pass phrase file the build hands to the tool is private to its owner.
  fs::perms perms = fs::status(kBuildDir + "/private/config-pass-phrase").permissions();
  // The mask keeps the rights of group and others: 0600 leaves nothing, while 0640 would leave the
  // group's read bit and fail.
  EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

}  // namespace
}  // namespace fps
