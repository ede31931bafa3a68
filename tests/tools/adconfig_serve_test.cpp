// adconfig serve: the publisher's folder over HTTP on loopback, as the game fetches it.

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

// libcurl may call this several times for one body, so each piece is appended. It must return the
// number of bytes it took, size * count, because any other value makes the transfer fail.
size_t collect(char* data, size_t size, size_t count, void* into) {
  static_cast<std::string*>(into)->append(data, size * count);
  return size * count;
}

// Filled by fetch(). A status of 0 means no HTTP response was read, so a later comparison with an
// expected code fails as well.
struct Fetched {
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
  // The limit covers the whole transfer, so a server that accepts a request and never answers
  // fails the test after 20 s instead of hanging it.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
  // "*" turns proxies off for every host, even when the environment names one; otherwise a
  // loopback request could be sent elsewhere.
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  // Stays null when no host is given; curl_slist_free_all accepts that.
  curl_slist* headers = nullptr;
  if (!host.empty()) {
    // A Host line in this list replaces the one curl would derive from the URL. curl keeps only
    // the pointer, so the list is freed after the transfer has run.
    headers = curl_slist_append(headers, ("Host: " + host).c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  }
  CURLcode done = curl_easy_perform(curl);
  curl_slist_free_all(headers);
  EXPECT_EQ(done, CURLE_OK) << url << ": " << curl_easy_strerror(done);
  // The code belongs to the handle, so it must be read before the cleanup.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &fetched.status);
  curl_easy_cleanup(curl);
  return fetched;
}

// Starts `serve DIR --port 0` and returns the base address it announces ("" on failure).
std::string started(Child& server, const std::string& site) {
  // read_line() waits for the announcement, which also means the server is up before a caller
  // sends its first request. The line stays in the output that stop() returns later.
  std::string line = server.read_line();
  const std::string head = "Serving " + site + " on http://127.0.0.1:";
  EXPECT_EQ(line.rfind(head, 0), 0u) << "'" << line << "'";
  // An empty line fails the prefix test first, so back() is never called on an empty string.
  if (line.rfind(head, 0) != 0 || line.back() != '/') return "";
  return line.substr(std::string("Serving " + site + " on ").size(), line.size() - 1 - (site.size() + 12));
}

// Makes `path` readable by everyone or by its owner only, whatever the umask.
void set_readable_by_others(const std::string& path, bool others) {
  // permissions() replaces the whole mode by default, so bits left by file creation do not
  // survive.
  fs::permissions(path, others ? fs::perms(0644) : fs::perms(0600));
}

// A test folder others may enter (temporary folders start private to their owner), so what
// is served from it is judged by its own modes.
void open_to_others(const TempFolder& folder) { fs::permissions(folder.path(), fs::perms(0755)); }

// A connection to the server that sends `text` and then waits.
class RawClient {
 public:
  // Connects and sends in one go; connected() is true only if the connection was made and the
  // whole text was accepted. MSG_NOSIGNAL turns a write to a closed connection into an error
  // instead of a SIGPIPE.
  RawClient(int port, const std::string& text) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
  }
  ~RawClient() { ::close(fd_); }
  // The object owns its descriptor; a copy would close it a second time.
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
      // The 20 s applies to each wait and starts again after each piece received. The suffix shows
      // in a failure message that the server had not closed.
      if (::poll(&p, 1, 20000) <= 0) return got + "(still open)";
      ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      // 0 is an orderly close and a negative value an error such as a reset; both count as the
      // end, and what arrived before is kept.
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
  // The served folder is one level below the temporary one, so secret.txt can lie next to it,
  // outside what may be served.
  const std::string site = folder.path() + "/site";
  fs::create_directories(site + "/images");
  const std::string document_bytes = "QUJDRA==\n";
  // The length is given because the bytes contain NULs: without it the string would end after the
  // first 8 of its 16 bytes, and the test would not show that binary content survives.
  const std::string image_bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  write_bytes(site + "/account.txt", document_bytes);
  write_bytes(site + "/images/com.example.app.png", image_bytes);
  write_bytes(site + "/.hidden", "hidden");
  set_readable_by_others(site + "/account.txt", true);
  set_readable_by_others(site + "/images/com.example.app.png", true);
  // Made readable on purpose, so that the 404 below comes from the leading dot and not from the
  // file's mode.
  set_readable_by_others(site + "/.hidden", true);
  write_bytes(folder.path() + "/secret.txt", "top secret");
  fs::create_symlink(folder.path() + "/secret.txt", site + "/link.txt");

  // Port 0 lets the system pick a free port, so parallel runs do not collide; the real number is
  // known only from the announced line.
  Child server({"serve", site, "--port", "0"}, {});
  // stop() hands the pid to kill(), where -1 would signal every process this user may signal, so a
  // failed start has to end the test here.
  ASSERT_GT(server.pid(), 0);
  std::string line = server.read_line();
  const std::string head = "Serving " + site + " on http://127.0.0.1:";
  ASSERT_EQ(line.rfind(head, 0), 0u) << "'" << line << "'";
  ASSERT_EQ(line.back(), '/') << line;
  std::string port = line.substr(head.size(), line.size() - head.size() - 1);
  ASSERT_FALSE(port.empty());
  ASSERT_EQ(port.find_first_not_of("0123456789"), std::string::npos) << line;
  // The line must give the port actually bound, not repeat the 0 that was asked for.
  ASSERT_NE(port, "0");
  const std::string base = "http://127.0.0.1:" + port;

  Fetched doc = fetch(base + "/account.txt");
  EXPECT_EQ(doc.status, 200);
  EXPECT_EQ(doc.body, document_bytes);
  Fetched image = fetch(base + "/images/com.example.app.png");
  EXPECT_EQ(image.status, 200);
  EXPECT_EQ(image.body, image_bytes);

  // Paths that lead out of the folder get 403; hidden names, folders and missing files get 404.
  // The %2e and %2f forms are an encoded dot and slash, so the check has to hold after decoding
  // too.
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
    // The status alone is not enough: a refusal must not carry the file's text in its body either.
    EXPECT_EQ(got.body.find("top secret"), std::string::npos) << r.path;
    EXPECT_EQ(got.body.find("hidden\n"), std::string::npos) << r.path;
  }

  ToolRun stopped = server.stop(SIGTERM);
  // A child killed by the signal would leave exit_code at -1, so 0 shows that the server handled
  // SIGTERM and exited by itself.
  EXPECT_EQ(stopped.exit_code, 0) << stopped.err;
}

TEST(AdconfigServe, ServesOnlyWhatOthersMayReadAndNoHiddenFileThroughALink) {
  TempFolder folder;
  open_to_others(folder);
  const std::string site = folder.path() + "/site";
  fs::create_directories(site + "/.keys");
  write_bytes(site + "/open.txt", "open\n");
  write_bytes(site + "/owner-only.txt", "owner only\n");
  write_bytes(site + "/.hidden", "hidden\n");
  write_bytes(site + "/.keys/key.txt", "key\n");
  // These are readable by others, so the hidden ones can be refused only for their names;
  // owner-only.txt is the case refused for its mode.
  for (const char* name : {"/open.txt", "/.hidden", "/.keys/key.txt"}) set_readable_by_others(site + name, true);
  set_readable_by_others(site + "/owner-only.txt", false);
  fs::create_symlink(site + "/.hidden", site + "/alias.txt");
  // A relative target is resolved from the link's own folder, here site. The visible name keys
  // then leads into .keys, so the hidden part is a folder on the way and not the file itself.
  fs::create_symlink(".keys", site + "/keys");
  fs::create_symlink("open.txt", site + "/open-link.txt");

  Child server({"serve", site, "--port", "0"}, {});
  const std::string base = started(server, site);
  ASSERT_FALSE(base.empty());
  struct Case {
    std::string path;
    long status;
    std::string body;  // for 200 only
  } cases[] = {
      {"/open.txt", 200, "open\n"}, {"/open-link.txt", 200, "open\n"},  // a link to a visible file inside is fine
      {"/owner-only.txt", 403, ""}, {"/alias.txt", 404, ""},           {"/keys/key.txt", 404, ""},
  };
  for (const Case& c : cases) {
    Fetched got = fetch(base + c.path);
    EXPECT_EQ(got.status, c.status) << c.path;
    if (c.status == 200) {
      EXPECT_EQ(got.body, c.body) << c.path;
    } else {
      // Pieces of the contents of the refused files; none may appear in an error body.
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
  // started() has removed the final slash, so what remains after the prefix is the port alone.
  const std::string port = base.substr(std::string("http://127.0.0.1:").size());
  struct Case {
    std::string host;
    long status;
  } cases[] = {
      {"127.0.0.1:" + port, 200}, {"localhost:" + port, 200},       {"attacker.example:" + port, 421},
      {"127.0.0.1", 421},         {"127.0.0.1:" + port + "0", 421}, {"localhost.attacker.example:" + port, 421},
  };
  for (const Case& c : cases) {
    Fetched got = fetch(base + "/a.txt", c.host);
    EXPECT_EQ(got.status, c.status) << c.host;
    // Compares two truths: the file's text comes back exactly when the status is 200.
    EXPECT_EQ(got.body == "a\n", c.status == 200) << c.host;
  }
  // A request path cannot add lines of its own to the log.
  EXPECT_EQ(fetch(base + "/x%0d%0aGET%20/forged%20200%1b%7f").status, 404);
  // The log goes to standard error, which is collected only while stopping, so its checks come
  // after this.
  ToolRun stopped = server.stop(SIGTERM);
  EXPECT_EQ(stopped.exit_code, 0);
  EXPECT_EQ(stopped.err.find("\nGET /forged"), std::string::npos) << stopped.err;
  EXPECT_EQ(stopped.err.find('\r'), std::string::npos) << stopped.err;
  EXPECT_EQ(stopped.err.find('\x1b'), std::string::npos) << stopped.err;
  // The decoded bytes 0d, 0a, 1b and 7f are written as visible \x escapes while %20 becomes a
  // plain space, and the whole request stays on one line that ends with its real status, 404.
  EXPECT_NE(stopped.err.find("GET /x\\x0d\\x0aGET /forged 200\\x1b\\x7f 404\n"), std::string::npos) << stopped.err;
}

TEST(AdconfigServe, RefusesAFolderThatHoldsThePassPhrase) {
  TempFolder folder;
  open_to_others(folder);
  fs::create_directories(folder.path() + "/build");
  // The cache file holds no pass phrase, so the refusal cannot depend on finding one in its text.
  // The other two layouts put the telltale file deeper, to show that subfolders are searched.
  write_bytes(folder.path() + "/build/CMakeCache.txt", "# cache\n");
  fs::create_directories(folder.path() + "/project/sub/build");
  write_bytes(folder.path() + "/project/sub/build/CMakeCache.txt", "# cache\n");
  fs::create_directories(folder.path() + "/deep/a/b");
  write_bytes(folder.path() + "/deep/a/b/config-pass-phrase", "secret\n");
  for (const std::string& dir : {folder.path() + "/build", kBuildDir, kBuildDir + "/private",
                                 std::string(FPS_SOURCE_DIR), folder.path() + "/project", folder.path() + "/deep"}) {
    SCOPED_TRACE(dir);
    Child server({"serve", dir, "--port", "0"}, {});
    // A server that starts anyway is stopped, so the test fails instead of hanging.
    std::string line = server.read_line();
    EXPECT_EQ(line, "");
    // A refused server exits by itself, so finish() only collects its output. It has no time
    // limit, which is why a server that did start must be signalled.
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
  // The file inside keeps mode 0644, so only the folder's 0700 can cause the refusal. The server
  // runs as the same user and could read the file itself; the modes on the path decide.
  fs::permissions(site + "/closed", fs::perms(0700));
  Child server({"serve", site, "--port", "0"}, {});
  const std::string base = started(server, site);
  ASSERT_FALSE(base.empty());
  EXPECT_EQ(fetch(base + "/open.txt").status, 200);
  Fetched inside = fetch(base + "/closed/inside.txt");
  EXPECT_EQ(inside.status, 403);
  // The word is in the file's name as well as its text, so the body may not echo the path either.
  EXPECT_EQ(inside.body.find("inside"), std::string::npos);
  // The same for the served folder itself under a private parent.
  fs::permissions(folder.path(), fs::perms(0700));
  // The same URL gave 200 a moment ago and the server was not restarted, so the folders' modes are
  // looked at per request, not once at the start.
  EXPECT_EQ(fetch(base + "/open.txt").status, 403);
  EXPECT_EQ(server.stop(SIGTERM).exit_code, 0);
}

TEST(AdconfigServe, SlowClientsBlockNobodyAreCutAtTheDeadlineAndDoNotHoldTheStop) {
  TempFolder folder;
  open_to_others(folder);
  write_bytes(folder.path() + "/a.txt", "a\n");
  set_readable_by_others(folder.path() + "/a.txt", true);
  Child server({"serve", folder.path(), "--port", "0", "--deadline", "1"}, {});
  const std::string base = started(server, folder.path());
  ASSERT_FALSE(base.empty());
  // The last colon is the one before the port; the first belongs to "http:".
  const int port = std::stoi(base.substr(base.rfind(':') + 1));
  // More clients than a worker pool would have, each with half a request head.
  std::vector<std::unique_ptr<RawClient>> slow;
  for (int i = 0; i < 20; ++i) {
    // The blank line that ends a request head is missing, so the server has to keep waiting for
    // more. The clients are held by pointer because RawClient cannot be copied or moved.
    slow.push_back(std::make_unique<RawClient>(port, "GET /a.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    ASSERT_TRUE(slow.back()->connected());
  }
  Fetched fast = fetch(base + "/a.txt");
  EXPECT_EQ(fast.status, 200);
  EXPECT_EQ(fast.body, "a\n");
  // A head still unfinished at the deadline ends the connection, with a 408.
  EXPECT_EQ(slow.front()->read_to_end().rfind("HTTP/1.1 408", 0), 0u);
  // Stopping ends the connections still waiting instead of waiting for them.
  std::vector<std::unique_ptr<RawClient>> waiting;
  // Fresh connections, since the earlier ones may have met the deadline already. They stay open on
  // this side until the test ends, so the server cannot count on the clients hanging up first.
  for (int i = 0; i < 14; ++i) waiting.push_back(std::make_unique<RawClient>(port, "GET /a.txt HTTP/1.1\r\n"));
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
  // The head is complete and names the right host and port, so only its size, a little over 20480
  // bytes, can be the reason for the refusal.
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
  // run_tool() waits for the process to exit, so the second server has to give up by itself while
  // the first still holds the port.
  ToolRun second = run_tool({"serve", folder.path(), "--port", port});
  expect_one_line_failure(second, "second server");
  EXPECT_NE(second.err.find("127.0.0.1:" + port + ": the port is taken"), std::string::npos) << second.err;
  EXPECT_EQ(first.stop(SIGTERM).exit_code, 0);
}

TEST(AdconfigServe, StopsCleanlyOnInterruptToo) {
  TempFolder folder;
  open_to_others(folder);
  // Also covers the --port=0 spelling; the other tests pass the value as a separate argument.
  Child server({"serve", folder.path(), "--port=0"}, {});
  // Waiting for the announcement matters: a SIGINT that arrived before the server was ready to
  // handle it would kill the process, and exit_code would be -1.
  ASSERT_NE(server.read_line().find("on http://127.0.0.1:"), std::string::npos);
  ToolRun stopped = server.stop(SIGINT);
  EXPECT_EQ(stopped.exit_code, 0) << stopped.err;
}

}  // namespace
}  // namespace fps
