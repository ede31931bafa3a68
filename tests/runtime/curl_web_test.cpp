#include "runtime/curl_web.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "runtime/testing_loopback_server.h"

namespace fps {
namespace {

using testing::AllOf;
using testing::Eq;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Matcher;
using testing::StartsWith;

using Bytes = std::vector<std::uint8_t>;

// Far more polls than any transfer here needs (the slowest waits about two seconds), so
// a request that never finishes fails the test instead of hanging it.
constexpr int kMaxPolls = 30000;

// The pause gives time for answers to arrive between polls. With 30000 polls of at least 1 ms
// each, a loop lasts 30 s or more before it gives up.
void pause_briefly() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// Polls every backend until each request is done or the poll budget runs out.
void poll_until_done(const std::vector<CurlWeb*>& webs, const std::vector<std::shared_ptr<WebRequest>>& requests) {
  for (int i = 0; i < kMaxPolls; ++i) {
    bool all_done = true;
    for (const auto& request : requests) all_done = all_done && request->is_done();
    if (all_done) return;
    for (CurlWeb* web : webs) web->poll();
    pause_briefly();
  }
}

void poll_until_done(CurlWeb& web, const std::shared_ptr<WebRequest>& request) { poll_until_done({&web}, {request}); }

// Polls until the server has seen `count` requests for `path`.
bool poll_until_received(CurlWeb& web, const LoopbackServer& server, const std::string& path, int count) {
  for (int i = 0; i < kMaxPolls; ++i) {
    if (server.request_count(path) >= count) return true;
    web.poll();
    pause_briefly();
  }
  return false;
}

// Gives 512 bytes: 0 to 255, twice. The zero bytes, line ends and values above 127 would show any
// handling of the body as text or as a C string.
std::string all_byte_values() {
  std::string bytes;
  for (int round = 0; round < 2; ++round) {
    for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
  }
  return bytes;
}

// A recognisable body of `size` bytes: a wrong offset or a lost chunk shows.
std::string pattern(std::size_t size, unsigned seed = 0) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + seed * 7 + i / 251) & 0xff);
  return bytes;
}

// Copies by iterator range, so the length comes from the string and zero bytes inside it are kept.
Bytes as_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "curl_web_test_XXXXXX").string();
    // mkdtemp replaces the six X characters in the buffer it is given, so `name` holds the real
    // path only after this call.
    char* made = mkdtemp(name.data());
    // An EXPECT, since the ASSERT macros return from the function and can't be used in a
    // constructor.
    EXPECT_NE(made, nullptr);
    path_ = name;
  }
  ~TempFolder() {
    // The overload with an error code reports failures there instead of throwing, and an exception
    // leaving a destructor would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  // Writes `content` to `name` in the folder and returns its file:// address.
  std::string write(const std::string& name, const std::string& content) const {
    // The stream is closed when the function returns, so the content is on file before the caller
    // can use the address. The name goes into the address as it is, without percent-encoding; a
    // name with a space needs an address built by hand.
    std::ofstream out(path_ / name, std::ios::binary);
    out << content;
    return "file://" + (path_ / name).string();
  }

 private:
  std::filesystem::path path_;
};

// A bound but not listening TCP port: connections to it are refused, and while the socket
// is held no other program can start listening there.
class RefusingPort {
 public:
  RefusingPort() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which asks the system to pick a free one. That lets
    // test programs run side by side without agreeing on port numbers.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // getsockname reads this as the size of the buffer, so it must be set before the call. The
    // call then fills in the port that was picked.
    socklen_t length = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  // Gives the port back, so the object has to outlive every request that expects to be refused
  // there.
  ~RefusingPort() { close(fd_); }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A server that answers every connection with the same raw bytes, whatever was asked:
// responses no HTTP server of ours would send.
class RawAnswer {
 public:
  explicit RawAnswer(std::string answer) : answer_(std::move(answer)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(listener_, 8), 0);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~RawAnswer() {
    shutdown(listener_, SHUT_RDWR);  // wakes the accept
    thread_.join();
    close(listener_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  void serve() {
    for (;;) {
      const int connection = accept(listener_, nullptr, nullptr);
      if (connection < 0) return;
      std::string request;
      char buffer[1024];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        request.append(buffer, static_cast<std::size_t>(got));
      }
      (void)!send(connection, answer_.data(), answer_.size(), MSG_NOSIGNAL);
      close(connection);
    }
  }
  std::string answer_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// A listener whose accept queue is full and never drained. Linux drops further
// connection attempts (SYNs) without an answer, so a client's connect hangs until its own
// time-out: a deterministic way to see a connect time-out without leaving the machine.
class UnansweredListener {
 public:
  UnansweredListener() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(listener_, 0), 0);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // A backlog of 0 still queues one connection; that one fills the queue.
    const int filler = socket(AF_INET, SOCK_STREAM, 0);
    // Uses the address after getsockname has put the real port in it. The kernel completes the
    // handshake without an accept(), so this blocking connect returns, and as nothing ever
    // accepts, the connection keeps its place in the queue.
    EXPECT_EQ(connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    fillers_.push_back(filler);
  }
  ~UnansweredListener() {
    for (int fd : fillers_) close(fd);
    close(listener_);
  }
  int port() const { return port_; }

 private:
  int listener_ = -1;
  std::vector<int> fillers_;
  int port_ = 0;
};

// The times come in the order stall, connect, transfer: options_with(kCap, 5, 30, 0.5) allows 5 s
// of silence but only 0.5 s for the whole transfer. Times left out become 60, 30 and 60 s here,
// whatever WebOptions has as its own defaults.
WebOptions options_with(std::size_t cap, double stall_seconds = 60, double connect_seconds = 30,
                        double transfer_seconds = 60) {
  WebOptions options;
  options.max_response_bytes = cap;
  options.stall_timeout_seconds = stall_seconds;
  options.connect_timeout_seconds = connect_seconds;
  options.transfer_timeout_seconds = transfer_seconds;
  return options;
}

// What every case of the outcome table can reach.
struct Scene {
  // The scene only refers to these objects, so they must live until the last request that uses
  // them has ended. Cases add routes, which is why the server isn't const.
  LoopbackServer& server;
  const TempFolder& folder;
  const RefusingPort& refusing;
  const UnansweredListener& unanswered;
};

// One row of the table: `prepare` runs first, then the address it returned is fetched by a backend
// with these options. A status of 0 stands for no HTTP response at all, as with files, refused
// connections and rejected addresses.
struct OutcomeCase {
  std::string name;
  WebOptions options;
  std::function<std::string(Scene&)> prepare;  // sets the scene up; returns the address
  Matcher<const std::string&> error;           // IsEmpty() for a success
  long status;
  std::string body;  // the bytes a success delivers (failures deliver none)
};

// Rows are built around this limit: exactly 1000 bytes must pass, 1001 must fail, and 5000 is far
// beyond it.
constexpr std::size_t kCap = 1000;

// `folder`: the scene's temporary folder, which some texts name.
std::vector<OutcomeCase> outcome_cases(const std::string& folder) {
  const WebOptions plain;
  const WebOptions capped = options_with(kCap);
  const WebOptions quick_stall = options_with(kCap, 1);
  const std::string too_big = "response larger than 1000 bytes";
  return {
      {"text", plain,
       [](Scene& s) {
         s.server.respond("/text", 200, "hello, world", "text/plain");
         return s.server.url("/text");
       },
       IsEmpty(), 200, "hello, world"},
      {"every byte value", plain,
       [](Scene& s) {
         s.server.respond("/binary", 200, all_byte_values());
         return s.server.url("/binary");
       },
       IsEmpty(), 200, all_byte_values()},
      {"empty body", plain,
       [](Scene& s) {
         s.server.respond("/empty", 200, "");
         return s.server.url("/empty");
       },
       IsEmpty(), 200, ""},
      {"chunked body", plain,
       [](Scene& s) {
         s.server.respond_chunked("/chunked", pattern(50'000));
         return s.server.url("/chunked");
       },
       IsEmpty(), 200, pattern(50'000)},
      {"body exactly at the cap", capped,
       [](Scene& s) {
         s.server.respond("/at-cap", 200, pattern(kCap, 1));
         return s.server.url("/at-cap");
       },
       IsEmpty(), 200, pattern(kCap, 1)},
      {"chunked body exactly at the cap", capped,
       [](Scene& s) {
         s.server.respond_chunked("/chunked-at-cap", pattern(kCap, 2));
         return s.server.url("/chunked-at-cap");
       },
       IsEmpty(), 200, pattern(kCap, 2)},
      {"redirect followed", plain,
       [](Scene& s) {
         s.server.redirect("/old", "/new");
         s.server.respond("/new", 200, "moved here");
         return s.server.url("/old");
       },
       IsEmpty(), 200, "moved here"},
      {"stall shorter than the stall time-out", options_with(kCap, 5),
       [](Scene& s) {
         s.server.respond("/late", 200, "late but fine");
         s.server.stall("/late", 0.3);
         return s.server.url("/late");
       },
       IsEmpty(), 200, "late but fine"},
      {"trickle done within the transfer time-out", options_with(kCap, 5, 30, 5),
       [](Scene& s) {
         s.server.respond_trickling("/short-trickle", "slow", 0.02);
         return s.server.url("/short-trickle");
       },
       IsEmpty(), 200, "slow"},
      {"scheme in capitals", plain,
       [](Scene& s) {
         s.server.respond("/caps", 200, "caps");
         return "HTTP://127.0.0.1:" + std::to_string(s.server.port()) + "/caps";
       },
       IsEmpty(), 200, "caps"},
      {"file", plain, [](Scene& s) { return s.folder.write("data.bin", all_byte_values()); }, IsEmpty(), 0,
       all_byte_values()},
      {"file name with an encoded space", plain,
       [](Scene& s) {
         s.folder.write("two words.txt", "spaced");
         return "file://" + s.folder.path().string() + "/two%20words.txt";
       },
       IsEmpty(), 0, "spaced"},
      {"empty file", plain, [](Scene& s) { return s.folder.write("empty.bin", ""); }, IsEmpty(), 0, ""},

      {"no route", plain, [](Scene& s) { return s.server.url("/nothing-here"); }, Eq("HTTP 404 Not Found"), 404, ""},
      {"404 with a page of its own", plain,
       [](Scene& s) {
         s.server.respond("/gone", 404, "a friendly page that must not be kept");
         return s.server.url("/gone");
       },
       Eq("HTTP 404 Not Found"), 404, ""},
      {"500", plain,
       [](Scene& s) {
         s.server.respond("/broken", 500, "stack trace");
         return s.server.url("/broken");
       },
       Eq("HTTP 500 Internal Server Error"), 500, ""},
      {"403 after a redirect", plain,
       [](Scene& s) {
         s.server.redirect("/to-forbidden", "/forbidden");
         s.server.respond("/forbidden", 403, "no");
         return s.server.url("/to-forbidden");
       },
       Eq("HTTP 403 Forbidden"), 403, ""},
      {"404 larger than the cap", capped,
       [](Scene& s) {
         s.server.respond("/big-404", 404, pattern(5 * kCap));
         return s.server.url("/big-404");
       },
       Eq("HTTP 404 Not Found"), 404, ""},
      {"over the cap with Content-Length", capped,
       [](Scene& s) {
         s.server.respond("/too-big", 200, pattern(kCap + 1));
         return s.server.url("/too-big");
       },
       Eq(too_big), 200, ""},
      {"over the cap, chunked", capped,
       [](Scene& s) {
         s.server.respond_chunked("/too-big-chunked", pattern(5 * kCap));
         return s.server.url("/too-big-chunked");
       },
       Eq(too_big), 200, ""},
      // The body never comes: only a check of the announced length can fail it in time
      // (the stall time-out of one minute is beyond the poll budget).
      {"over the cap, refused from Content-Length alone", capped,
       [](Scene& s) {
         s.server.respond("/announced", 200, pattern(kCap + 1));
         s.server.stall("/announced", 120, LoopbackServer::StallAt::BeforeBody);
         return s.server.url("/announced");
       },
       Eq(too_big), 200, ""},
      {"file over the cap", capped, [](Scene& s) { return s.folder.write("big.bin", pattern(kCap + 1)); }, Eq(too_big),
       0, ""},
      {"missing file", plain, [](Scene& s) { return "file://" + (s.folder.path() / "absent.bin").string(); },
       StartsWith("could not read file: "), 0, ""},
      {"connection refused", plain,
       [](Scene& s) { return "http://127.0.0.1:" + std::to_string(s.refusing.port()) + "/x"; },
       // No wall-clock time in the text ("after 3 ms"): session logs must not depend on it.
       AllOf(StartsWith("connection failed: "), Not(HasSubstr(" ms"))), 0, ""},
      {"no answer to connect", options_with(kCap, 60, 0.5),
       [](Scene& s) { return "http://127.0.0.1:" + std::to_string(s.unanswered.port()) + "/x"; },
       Eq("connection timed out: no connection within 0.5 s"), 0, ""},
      {"stall before the response", quick_stall,
       [](Scene& s) {
         s.server.respond("/silent", 200, "never seen");
         s.server.stall("/silent", 30);
         return s.server.url("/silent");
       },
       Eq("no data received for 1 s"), 0, ""},
      {"stall before the body", quick_stall,
       [](Scene& s) {
         s.server.respond("/headers-only", 200, "never seen");
         s.server.stall("/headers-only", 30, LoopbackServer::StallAt::BeforeBody);
         return s.server.url("/headers-only");
       },
       Eq("no data received for 1 s"), 200, ""},
      {"stall time-out rounded up to whole seconds", options_with(kCap, 0.2),
       [](Scene& s) {
         s.server.stall("/silent-too", 30);
         return s.server.url("/silent-too");
       },
       Eq("no data received for 1 s"), 0, ""},
      // Two bytes a second: never a stall, and the whole body would take a minute.
      {"body trickling past the transfer time-out", options_with(kCap, 5, 30, 0.5),
       [](Scene& s) {
         s.server.respond_trickling("/trickle", pattern(120), 0.5);
         return s.server.url("/trickle");
       },
       Eq("transfer timed out: not complete within 0.5 s"), 200, ""},
      {"redirect to a file", plain,
       [](Scene& s) {
         s.server.redirect("/to-file", s.folder.write("secret.txt", "local secret"));
         return s.server.url("/to-file");
       },
       StartsWith("redirect refused (http and https only): "), 302, ""},
      {"redirect loop", plain,
       [](Scene& s) {
         s.server.redirect("/loop", "/loop");
         return s.server.url("/loop");
       },
       StartsWith("too many redirects: "), 302, ""},
      {"folder read as a file", plain, [](Scene& s) { return "file://" + s.folder.path().string(); },
       Eq("could not read file: " + folder + " is a folder"), 0, ""},
      // Reading a pipe would wait for a writer inside poll(), stopping the frame.
      {"pipe read as a file", plain,
       [](Scene& s) {
         const std::string path = (s.folder.path() / "pipe").string();
         EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
         return "file://" + path;
       },
       Eq("could not read file: " + folder + "/pipe is not a regular file"), 0, ""},
      {"device read as a file", plain, [](Scene&) { return std::string("file:///dev/zero"); },
       Eq("could not read file: /dev/zero is not a regular file"), 0, ""},
      {"link to a file", plain,
       [](Scene& s) {
         s.folder.write("target.txt", "linked");
         std::filesystem::create_symlink(s.folder.path() / "target.txt", s.folder.path() / "link.txt");
         return "file://" + (s.folder.path() / "link.txt").string();
       },
       IsEmpty(), 0, "linked"},
      {"ftp", plain, [](Scene&) { return std::string("ftp://127.0.0.1/file.txt"); },
       Eq("unsupported address: scheme ftp (only http, https and file are allowed)"), 0, ""},
      {"dict", plain, [](Scene&) { return std::string("dict://127.0.0.1/d:word"); },
       Eq("unsupported address: scheme dict (only http, https and file are allowed)"), 0, ""},
      {"scheme libcurl does not know", plain, [](Scene&) { return std::string("mailto:someone@example.com"); },
       Eq("unsupported address: only http, https and file are allowed"), 0, ""},
      {"no scheme", plain, [](Scene&) { return std::string("127.0.0.1/text"); },
       Eq("bad address: it does not start with http://, https:// or file://"), 0, ""},
      {"empty address", plain, [](Scene&) { return std::string(); }, Eq("bad address: empty"), 0, ""},
      {"malformed address", plain, [](Scene&) { return std::string("http://[::1/x"); }, StartsWith("bad address: "), 0,
       ""},
      {"address with a space in the host", plain, [](Scene&) { return std::string("http://exa mple.com/"); },
       StartsWith("bad address: "), 0, ""},
      {"address with a NUL character", plain,
       [](Scene& s) { return s.server.url("/text") + std::string(1, '\0') + "tail"; },
       Eq("bad address: it contains a NUL character"), 0, ""},
  };
}

// Each outcome row gets its own backend; all rows run at once, so the slow ones (the
// time-outs) overlap instead of adding up.
TEST(CurlWebOutcomes, EachKindOfResponseAndFailure) {
  // Declared before the backends, so these are destroyed after them: no transfer loses its server,
  // folder or port while its backend still exists.
  LoopbackServer server;
  TempFolder folder;
  RefusingPort refusing;
  UnansweredListener unanswered;
  Scene scene{server, folder, refusing, unanswered};

  // The folder's path is passed in because some expected texts contain it, and those are built
  // before any `prepare` runs.
  const std::vector<OutcomeCase> cases = outcome_cases(folder.path().string());
  std::vector<std::unique_ptr<CurlWeb>> webs;
  std::vector<CurlWeb*> web_pointers;
  std::vector<std::shared_ptr<WebRequest>> requests;
  std::vector<std::string> urls;
  for (const OutcomeCase& c : cases) {
    // Routes, stalls and files are in place before the request for them is made.
    urls.push_back(c.prepare(scene));
    // Each backend is held by pointer, so its address stays the same when the vector grows;
    // web_pointers keeps those addresses.
    webs.push_back(std::make_unique<CurlWeb>(c.options));
    web_pointers.push_back(webs.back().get());
    requests.push_back(webs.back()->get(urls.back()));
  }
  poll_until_done(web_pointers, requests);

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const OutcomeCase& c = cases[i];
    const WebRequest& request = *requests[i];
    SCOPED_TRACE(c.name);
    // Ends the test at the first row that ran out of polls, as its other values would say nothing
    // about the outcome.
    ASSERT_TRUE(request.is_done());
    EXPECT_EQ(request.url(), urls[i]);
    EXPECT_THAT(request.error(), c.error);
    EXPECT_EQ(request.status_code(), c.status);
    EXPECT_EQ(request.bytes(), as_bytes(c.body));
    // Each backend had a single request, so failures as well as successes must leave the count at
    // zero.
    EXPECT_EQ(webs[i]->in_flight(), 0u);
  }
}

TEST(CurlWebOutcomes, FailureTextsNameTheirCause) {
  // Texts a person reads in a log: each cause is told apart by its own words.
  LoopbackServer server;
  RefusingPort refusing;
  server.respond("/big", 200, pattern(kCap + 1));
  CurlWeb web(options_with(kCap));
  // Six causes in one backend. The checks at the end go by position in this list, so its order
  // matters.
  const std::vector<std::shared_ptr<WebRequest>> requests = {
      web.get(server.url("/missing")),
      web.get(server.url("/big")),
      web.get("http://127.0.0.1:" + std::to_string(refusing.port()) + "/"),
      web.get("ftp://127.0.0.1/"),
      web.get("http://[::1/"),
      web.get("file:///nonexistent/folder/file.bin"),
  };
  poll_until_done({&web}, requests);
  std::set<std::string> texts;
  for (const auto& request : requests) {
    ASSERT_TRUE(request->is_done());
    EXPECT_FALSE(request->error().empty()) << request->url();
    texts.insert(request->error());
  }
  // Equal texts collapse in the set, so six entries mean that no two causes share their wording.
  EXPECT_EQ(texts.size(), requests.size());
  EXPECT_THAT(requests[0]->error(), HasSubstr("404"));
  EXPECT_THAT(requests[1]->error(), HasSubstr(std::to_string(kCap)));
  // The port in the text tells a reader which server refused the connection.
  EXPECT_THAT(requests[2]->error(), HasSubstr(std::to_string(refusing.port())));
  EXPECT_THAT(requests[3]->error(), HasSubstr("ftp"));
}

TEST(CurlWebPolling, NothingHappensWithoutPoll) {
  LoopbackServer server;
  TempFolder folder;
  server.respond("/a", 200, "answer");
  CurlWeb web;
  const auto http = web.get(server.url("/a"));
  const auto file = web.get(folder.write("f.txt", "file text"));
  const auto bad = web.get("ftp://127.0.0.1/");
  // The length is given because a plain literal would end at the zero byte: 17 characters of
  // address plus the NUL make 18.
  const auto nul = web.get(std::string("http://127.0.0.1/\0", 18));
  // Rejected addresses count as well, since their failure is handed over by poll() and not by
  // get().
  EXPECT_EQ(web.in_flight(), 4u);

  // Time passes, but no poll: nothing is sent, read or decided.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(server.request_count("/a"), 0);
  for (const auto& request : {http, file, bad, nul}) {
    SCOPED_TRACE(request->url());
    EXPECT_FALSE(request->is_done());
    EXPECT_TRUE(request->error().empty());
    EXPECT_EQ(request->status_code(), 0);
    EXPECT_TRUE(request->bytes().empty());
  }

  poll_until_done({&web}, {http, file, bad, nul});
  EXPECT_EQ(http->text(), "answer");
  EXPECT_EQ(file->text(), "file text");
  EXPECT_THAT(bad->error(), StartsWith("unsupported address: "));
  EXPECT_THAT(nul->error(), StartsWith("bad address: "));
  EXPECT_EQ(web.in_flight(), 0u);
}

// What get() saw is no promise for the poll that reads it: a file swapped for a pipe or a
// device in between is refused there, without waiting for a writer or reading for ever.
TEST(CurlWebPolling, AFileSwappedForAPipeOrADeviceBeforeThePollIsRefusedThere) {
  TempFolder folder;
  CurlWeb web;
  const std::string pipe = (folder.path() / "pipe.xml").string();
  const std::string device = (folder.path() / "device.xml").string();
  const auto to_pipe = web.get(folder.write("pipe.xml", "<a/>"));
  const auto to_device = web.get(folder.write("device.xml", "<a/>"));
  std::filesystem::remove(pipe);
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::filesystem::remove(device);
  std::filesystem::create_symlink("/dev/zero", device);
  poll_until_done({&web}, {to_pipe, to_device});
  EXPECT_EQ(to_pipe->error(), "could not read file: " + pipe + " is not a regular file");
  EXPECT_EQ(to_device->error(), "could not read file: " + device + " is not a regular file");
}

// The lockstep of a headless session waits for its requests: in poll(2), not spinning.
TEST(CurlWebPolling, WaitSleepsUntilATransferHasSomethingToDo) {
  LoopbackServer server;
  server.respond("/late", 200, "late answer");
  server.stall("/late", 0.3);
  CurlWeb web;
  const auto request = web.get(server.url("/late"));
  web.wait(10);  // a transfer not started yet: libcurl's timer for it is due at once
  int rounds = 0;
  while (!request->is_done() && rounds < 100'000) {
    web.poll();
    if (!request->is_done()) web.wait(10);
    ++rounds;
  }
  EXPECT_EQ(request->text(), "late answer");
  // A spin would go round thousands of times in 0.3 s; a wait wakes only for the socket
  // and libcurl's timers.
  EXPECT_LT(rounds, 200);
  web.wait(10);  // nothing in flight: returns at once
}

TEST(CurlWebPolling, StateChangesOnlyInsidePoll) {
  // Between two polls the request must look the same however long the gap, even though
  // the server answers during the gaps.
  LoopbackServer server;
  server.respond("/body", 200, pattern(200'000, 3));
  // Holds the body back for 0.05 s after the headers, so several polls fall in between, when a
  // status has arrived but must not show yet.
  server.stall("/body", 0.05, LoopbackServer::StallAt::BeforeBody);
  CurlWeb web;
  const auto request = web.get(server.url("/body"));
  int polls = 0;
  while (!request->is_done() && polls < kMaxPolls) {
    web.poll();
    ++polls;
    const bool done = request->is_done();
    // Copied, not referenced, so a change during the sleep would show against the value taken
    // right after the poll.
    const std::string error = request->error();
    const long status = request->status_code();
    const std::size_t size = request->bytes().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(request->is_done(), done);
    ASSERT_EQ(request->error(), error);
    ASSERT_EQ(request->status_code(), status);
    ASSERT_EQ(request->bytes().size(), size);
    if (!done) {
      // Neither the status that has arrived nor the bytes show before the end.
      ASSERT_EQ(status, 0);
      ASSERT_EQ(size, 0u);
    }
  }
  ASSERT_TRUE(request->is_done());
  EXPECT_EQ(request->error(), "");
  EXPECT_EQ(request->bytes(), as_bytes(pattern(200'000, 3)));
  // With a single poll, nothing would have been observed while the transfer was under way.
  EXPECT_GT(polls, 1);
}

TEST(CurlWebPolling, ManyRequestsAtOnce) {
  LoopbackServer server;
  constexpr int kCount = 60;
  CurlWeb web(options_with(20'000));
  std::vector<std::shared_ptr<WebRequest>> requests;
  for (int i = 0; i < kCount; ++i) {
    const std::string path = "/item/" + std::to_string(i);
    // Every fifth one has no route; the others have bodies of different sizes, some
    // chunked, one over the cap.
    if (i % 5 == 4) {
      // no route: 404
    } else if (i % 5 == 3) {
      // The largest chunked body is i = 58 with 17,400 bytes, so none of these reaches the cap of
      // 20,000.
      server.respond_chunked(path, pattern(static_cast<std::size_t>(i) * 300, i));
    } else {
      // Number 7 gets 20,001 bytes, one over the cap. The largest of the others is i = 57 with
      // 17,727 bytes, and i = 0 has an empty body.
      server.respond(path, 200, pattern(i == 7 ? 20'001 : static_cast<std::size_t>(i) * 311, i));
    }
    requests.push_back(web.get(server.url(path)));
  }
  EXPECT_EQ(web.in_flight(), static_cast<std::size_t>(kCount));
  poll_until_done({&web}, requests);
  EXPECT_EQ(web.in_flight(), 0u);
  for (int i = 0; i < kCount; ++i) {
    const std::string path = "/item/" + std::to_string(i);
    const WebRequest& request = *requests[static_cast<std::size_t>(i)];
    SCOPED_TRACE(path);
    ASSERT_TRUE(request.is_done());
    // Each address is requested exactly once, also when the answer is an error or too large.
    EXPECT_EQ(server.request_count(path), 1);
    if (i % 5 == 4) {
      EXPECT_EQ(request.error(), "HTTP 404 Not Found");
      EXPECT_TRUE(request.bytes().empty());
    } else if (i == 7) {
      EXPECT_EQ(request.error(), "response larger than 20000 bytes");
      EXPECT_TRUE(request.bytes().empty());
    } else {
      // Must repeat the sizes set up above. The seed is the item's number, so a body handed to the
      // wrong request differs even where the length would fit.
      const std::size_t size = static_cast<std::size_t>(i) * (i % 5 == 3 ? 300 : 311);
      EXPECT_EQ(request.error(), "");
      EXPECT_EQ(request.bytes(), as_bytes(pattern(size, i)));
    }
  }
}

TEST(CurlWebPolling, RequestsQueuedForAConnectionDoNotStallOut) {
  // Only a few connections to one host are open at once; the others wait their turn.
  // Their stall and transfer clocks start when they are connected, so three rounds of 0.4 s
  // answers pass time-outs of 1 s.
  LoopbackServer server;
  server.respond("/slow", 200, "eventually");
  server.stall("/slow", 0.4);
  CurlWeb web(options_with(kCap, 1, 30, 1));
  std::vector<std::shared_ptr<WebRequest>> requests;
  for (int i = 0; i < 18; ++i) requests.push_back(web.get(server.url("/slow?n=" + std::to_string(i))));
  poll_until_done({&web}, requests);
  for (const auto& request : requests) {
    SCOPED_TRACE(request->url());
    ASSERT_TRUE(request->is_done());
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->text(), "eventually");
  }
  EXPECT_EQ(server.request_count("/slow"), 18);
}

TEST(CurlWebPolling, BackendsAreIndependent) {
  // Two backends with different caps in one process: each keeps its own options and its
  // own transfers.
  LoopbackServer server;
  // The size lies between the two caps, so the same response must fail in one backend and succeed
  // in the other.
  server.respond("/mid", 200, pattern(1500));
  CurlWeb small(options_with(1000));
  CurlWeb large(options_with(2000));
  const auto from_small = small.get(server.url("/mid"));
  const auto from_large = large.get(server.url("/mid"));
  poll_until_done({&small, &large}, {from_small, from_large});
  EXPECT_EQ(from_small->error(), "response larger than 1000 bytes");
  EXPECT_EQ(from_large->error(), "");
  EXPECT_EQ(from_large->bytes(), as_bytes(pattern(1500)));
}

TEST(CurlWebDropping, RequestDroppedBeforeAnyPollIsNeverSent) {
  LoopbackServer server;
  server.respond("/never", 200, "x");
  CurlWeb web;
  auto request = web.get(server.url("/never"));
  // This was the caller's only reference. Giving it up is how a request is cancelled; there is no
  // separate call for it.
  request.reset();
  // The backend notices the dropped request during a poll, and only then is it no longer counted.
  web.poll();
  EXPECT_EQ(web.in_flight(), 0u);
  // Another request still goes through after the cancelled one.
  server.respond("/after", 200, "after");
  const auto after = web.get(server.url("/after"));
  poll_until_done(web, after);
  EXPECT_EQ(after->text(), "after");
  // Checked after a later request has gone through, when a late sending of the dropped one would
  // have had time to show.
  EXPECT_EQ(server.request_count("/never"), 0);
}

TEST(CurlWebDropping, RequestDroppedInFlightIsCancelledAndOthersGoOn) {
  LoopbackServer server;
  server.stall("/slow", 30);
  server.respond("/fast", 200, "fast");
  server.respond("/big", 200, pattern(100'000));
  server.stall("/big", 30, LoopbackServer::StallAt::BeforeBody);
  CurlWeb web;
  auto slow = web.get(server.url("/slow"));
  auto big = web.get(server.url("/big"));
  // Both requests must have reached the server before they are dropped; otherwise this would
  // repeat the case of a request that was never sent.
  ASSERT_TRUE(poll_until_received(web, server, "/slow", 1));
  ASSERT_TRUE(poll_until_received(web, server, "/big", 1));
  EXPECT_EQ(web.in_flight(), 2u);

  slow.reset();
  big.reset();
  const auto fast = web.get(server.url("/fast"));
  // The two dropped requests still count here, since no poll has run since they were let go.
  EXPECT_EQ(web.in_flight(), 3u);
  web.poll();
  // The poll clears the dropped ones. The new request may or may not finish within that same poll,
  // so both counts are accepted.
  EXPECT_EQ(web.in_flight(), fast->is_done() ? 0u : 1u);
  poll_until_done(web, fast);
  EXPECT_EQ(fast->text(), "fast");
  EXPECT_EQ(web.in_flight(), 0u);
}

TEST(CurlWebDropping, DestroyingTheBackendEndsEveryRequest) {
  LoopbackServer server;
  server.stall("/slow", 30);
  std::shared_ptr<WebRequest> in_flight;
  std::shared_ptr<WebRequest> not_started;
  std::shared_ptr<WebRequest> failed_unpolled;
  std::shared_ptr<WebRequest> finished;
  server.respond("/quick", 200, "quick");
  {
    // The backend lives only in this scope while the requests are held outside it, so they can be
    // examined after its destruction.
    CurlWeb web;
    finished = web.get(server.url("/quick"));
    poll_until_done(web, finished);
    in_flight = web.get(server.url("/slow"));
    ASSERT_TRUE(poll_until_received(web, server, "/slow", 1));
    // No poll follows, so this request is still waiting when the backend goes, unlike the one
    // above that has reached the server.
    not_started = web.get(server.url("/slow"));
    failed_unpolled = web.get(std::string("http://127.0.0.1/\0", 18));
  }
  // The destructor completes these requests with an error; a holder waiting for is_done() would
  // otherwise wait for ever.
  for (const auto& request : {in_flight, not_started}) {
    ASSERT_TRUE(request->is_done());
    EXPECT_EQ(request->error(), "request cancelled: web requests shut down");
    EXPECT_TRUE(request->bytes().empty());
  }
  // Its address was bad from the start, and that cause is reported rather than the shutdown,
  // although no poll ever delivered it.
  ASSERT_TRUE(failed_unpolled->is_done());
  EXPECT_THAT(failed_unpolled->error(), StartsWith("bad address: "));
  // A request that had finished keeps its result.
  EXPECT_EQ(finished->error(), "");
  EXPECT_EQ(finished->text(), "quick");
}

// Writes a fresh self-signed certificate for `alt_names` (such as "IP:127.0.0.1") and its
// key into `folder`, as PEM files named after `stem`.
LoopbackTls make_certificate(const TempFolder& folder, const std::string& stem, const std::string& alt_names) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* certificate = X509_new();
  X509_set_version(certificate, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
  X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
  X509_set_pubkey(certificate, key);
  X509_NAME* name = X509_get_subject_name(certificate);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("loopback test"), -1, -1,
                             0);
  X509_set_issuer_name(certificate, name);
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, alt_names},
                                   std::pair{NID_basic_constraints, std::string("critical,CA:TRUE")}}) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    EXPECT_NE(extension, nullptr);
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
  }
  EXPECT_GT(X509_sign(certificate, key, EVP_sha256()), 0);

  LoopbackTls tls{(folder.path() / (stem + ".crt")).string(), (folder.path() / (stem + ".key")).string()};
  FILE* out = std::fopen(tls.certificate_file.c_str(), "w");
  PEM_write_X509(out, certificate);
  std::fclose(out);
  out = std::fopen(tls.private_key_file.c_str(), "w");
  PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(out);
  X509_free(certificate);
  EVP_PKEY_free(key);
  return tls;
}

struct HttpsCase {
  std::string name;
  std::string alt_names;  // whom the server's certificate names
  bool trusted;           // whether the client trusts that certificate
  Matcher<const std::string&> error;
};

TEST(CurlWebHttps, PeerAndHostAreVerified) {
  const std::vector<HttpsCase> cases = {
      {"trusted, names this host", "IP:127.0.0.1", true, IsEmpty()},
      {"unknown issuer", "IP:127.0.0.1", false, StartsWith("secure connection refused, server not trusted: ")},
      {"trusted, names another host", "DNS:elsewhere.example", true,
       AllOf(StartsWith("secure connection refused, server not trusted: "), HasSubstr("127.0.0.1"))},
  };
  TempFolder folder;
  for (const HttpsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const LoopbackTls tls = make_certificate(folder, "server", c.alt_names);
    LoopbackServer server(tls);
    server.respond("/secret", 200, "over tls");
    // Either the server's own certificate or an unrelated one, so the system's
    // certificates never decide the outcome.
    CurlWeb web(WebOptions{},
                c.trusted ? tls.certificate_file : make_certificate(folder, "other", "IP:127.0.0.1").certificate_file);
    const std::string url = server.url("/secret");
    ASSERT_THAT(url, StartsWith("https://"));
    const auto request = web.get(url);
    poll_until_done(web, request);
    ASSERT_TRUE(request->is_done());
    EXPECT_THAT(request->error(), c.error);
    EXPECT_EQ(request->text(), c.error.Matches("") ? "over tls" : "");
  }
}

// A response that is no HTTP says so, not that a redirect was refused.
TEST(CurlWebOutcomes, ABrokenStatusLineIsABadResponse) {
  const std::string answers[] = {
      "HTTP/1.1 abc\r\nContent-Length: 2\r\n\r\nok",
      "HTTP/7.0 200 OK\r\nContent-Length: 2\r\n\r\nok",
      "no status line at all\r\n\r\n",
  };
  for (const std::string& answer : answers) {
    SCOPED_TRACE(answer);
    RawAnswer server(answer);
    CurlWeb web;
    const auto request = web.get(server.url());
    poll_until_done(web, request);
    EXPECT_THAT(request->error(), StartsWith("bad response: "));
    EXPECT_TRUE(request->bytes().empty());
  }
}

// https never leads to http: the redirect is refused as one to a file is.
TEST(CurlWebHttps, ARedirectFromHttpsToHttpIsRefused) {
  TempFolder folder;
  const LoopbackTls tls = make_certificate(folder, "server", "IP:127.0.0.1");
  LoopbackServer secure(tls);
  LoopbackServer plain;
  plain.respond("/open", 200, "in the clear");
  secure.redirect("/down", plain.url("/open"));
  secure.redirect("/along", "/kept");
  secure.respond("/kept", 200, "still secret");
  CurlWeb web(WebOptions{}, tls.certificate_file);
  const auto down = web.get(secure.url("/down"));
  const auto along = web.get(secure.url("/along"));
  poll_until_done({&web}, {down, along});
  EXPECT_EQ(down->error(), "redirect refused (from https to http): " + plain.url("/open"));
  EXPECT_EQ(down->status_code(), 302);
  EXPECT_EQ(plain.request_count("/open"), 0);
  EXPECT_EQ(along->error(), "");
  EXPECT_EQ(along->text(), "still secret");
}

TEST(LoopbackServerTest, RoutesCountsAndFolder) {
  LoopbackServer server;
  TempFolder folder;
  folder.write("icon.png", all_byte_values());
  server.serve_directory(folder.path().string());
  server.respond("plain", 200, "no leading slash");
  CurlWeb web;

  const auto routed = web.get(server.url("plain?x=1"));
  const auto served = web.get(server.url("/icon.png"));
  const auto escaped = web.get(server.url("/../" + folder.path().filename().string() + "/icon.png"));
  const auto missing = web.get(server.url("/not-in-folder.png"));
  poll_until_done({&web}, {routed, served, escaped, missing});
  EXPECT_EQ(routed->text(), "no leading slash");
  EXPECT_EQ(server.request_count("/plain"), 1);
  EXPECT_EQ(server.request_count("plain"), 1);
  EXPECT_EQ(served->bytes(), as_bytes(all_byte_values()));
  EXPECT_EQ(escaped->error(), "HTTP 404 Not Found");
  EXPECT_EQ(missing->error(), "HTTP 404 Not Found");

  // A dropped route answers 404 again; its count goes on.
  server.drop("/plain");
  const auto dropped = web.get(server.url("/plain"));
  poll_until_done(web, dropped);
  EXPECT_EQ(dropped->error(), "HTTP 404 Not Found");
  EXPECT_EQ(server.request_count("/plain"), 2);
}

TEST(LoopbackServerTest, StopsWhileARequestStalls) {
  // Held by pointer so the server can be destroyed in the middle of the test while the client
  // lives on.
  auto server = std::make_unique<LoopbackServer>();
  server->stall("/forever", 3600);
  // The client's own stall limit of 60 s is far off, so an early end comes from the closed
  // connection and not from that time-out.
  CurlWeb web(options_with(kCap, 60));
  const auto request = web.get(server->url("/forever"));
  // The server has to be inside the stall when it is destroyed, so the request must have arrived
  // first.
  ASSERT_TRUE(poll_until_received(web, *server, "/forever", 1));
  // Must return although the stall has an hour to go; the client then sees the
  // connection end instead of a response.
  server.reset();
  poll_until_done(web, request);
  ASSERT_TRUE(request->is_done());
  EXPECT_FALSE(request->error().empty());
  EXPECT_TRUE(request->bytes().empty());
}

}  // namespace
}  // namespace fps
