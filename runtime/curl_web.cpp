#include "runtime/curl_web.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/result.h"
#include "runtime/disk_files.h"

namespace fps {
namespace {

constexpr long kMaxRedirects = 10;
// Connections open at once to one host, as browsers do; further requests to that host
// wait inside libcurl for a free one (their time-outs start once they have it). Small
// servers keep short accept queues and silently drop connection attempts beyond them.
constexpr long kMaxConnectionsPerHost = 6;

// libcurl's process-wide set-up, done once by whichever CurlWeb comes first. A function-
// local static is initialised exactly once even when threads race for it. It is never
// undone: other parts of the process (or a later CurlWeb) may still use libcurl.
void init_curl_once() {
  static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
  FPS_ASSERT(code == CURLE_OK, "curl_global_init failed");
}

// Seconds as a person writes them: 1, 0.5, 2.25.
std::string seconds_text(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

// The usual reason phrase of a status code, for responses that carry none (HTTP/2).
std::string_view standard_reason(long status) {
  switch (status) {
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 410: return "Gone";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return {};
  }
}

std::string trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) {
    text.remove_suffix(1);
  }
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return std::string(text);
}

// Why `url` cannot be fetched at all, judged before any transfer starts; empty when it
// can be tried. The scheme is named explicitly: libcurl would guess http for "example.com".
std::string address_problem(const std::string& url) {
  if (url.empty()) return "bad address: empty";
  if (url.find('\0') != std::string::npos) return "bad address: it contains a NUL character";
  CURLU* parsed = curl_url();
  if (parsed == nullptr) return "request failed: out of memory";
  std::string problem;
  const CURLUcode code = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0);
  if (code == CURLUE_BAD_SCHEME) {
    problem = "bad address: it does not start with http://, https:// or file://";
  } else if (code == CURLUE_UNSUPPORTED_SCHEME) {
    problem = "unsupported address: only http, https and file are allowed";
  } else if (code != CURLUE_OK) {
    problem = std::string("bad address: ") + curl_url_strerror(code);
  } else {
    char* scheme = nullptr;
    curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0);  // comes back in lower case
    const std::string_view name = scheme == nullptr ? "" : scheme;
    if (name != "http" && name != "https" && name != "file") {
      problem = "unsupported address: scheme " + std::string(name) + " (only http, https and file are allowed)";
    }
    curl_free(scheme);
  }
  curl_url_cleanup(parsed);
  return problem;
}

// One part of an address as libcurl parses it (the scheme comes back in lower case);
// nothing when the address does not parse or lacks that part.
std::optional<std::string> address_part(const std::string& url, CURLUPart part, unsigned flags = 0) {
  CURLU* parsed = curl_url();
  if (parsed == nullptr) return std::nullopt;
  std::optional<std::string> value;
  char* text = nullptr;
  if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      curl_url_get(parsed, part, &text, flags) == CURLUE_OK) {
    value = text;
  }
  curl_free(text);
  curl_url_cleanup(parsed);
  return value;
}

// The path a file address names (percent-decoding undone), or why it names none. A host
// other than "localhost" would be another machine's file.
Result<std::string> file_path(const std::string& url) {
  const std::optional<std::string> host = address_part(url, CURLUPART_HOST);
  if (host && !host->empty() && *host != "localhost") {
    return Error{"bad address: a file address names a file of this device, not of " + *host};
  }
  const std::optional<std::string> path = address_part(url, CURLUPART_PATH, CURLU_URLDECODE);
  if (!path || path->empty()) return Error{"bad address: the file address names no file"};
  return *path;
}

// The outcome of reading a file address: the error text, empty on success.
std::string file_read_text(const FileRead& read, const std::string& path, std::size_t cap) {
  switch (read.problem) {
    case FileRead::Problem::None: return {};
    case FileRead::Problem::NulInName: return "bad address: it contains a NUL character";
    case FileRead::Problem::System:
      return "could not read file: " + path + ": " + std::generic_category().message(read.os_error);
    case FileRead::Problem::Folder: return "could not read file: " + path + " is a folder";
    case FileRead::Problem::NotRegular: return "could not read file: " + path + " is not a regular file";
    case FileRead::Problem::TooLarge: return "response larger than " + std::to_string(cap) + " bytes";
  }
  return "could not read file: " + path;
}

}  // namespace

// The request as its owner sees it; only CurlWeb writes to it, inside poll() (or when it
// is destroyed).
class CurlWeb::Request final : public WebRequest {
 public:
  explicit Request(std::string url) : url_(std::move(url)) {}

  const std::string& url() const override { return url_; }
  bool is_done() const override { return done_; }
  const std::string& error() const override { return error_; }
  long status_code() const override { return status_; }
  const std::vector<std::uint8_t>& bytes() const override { return bytes_; }

  // The body is kept only when the request succeeded (an empty error).
  void complete(long status, std::string error, std::vector<std::uint8_t> body) {
    FPS_ASSERT(!done_, "a web request completed twice");
    status_ = status;
    error_ = std::move(error);
    if (error_.empty()) bytes_ = std::move(body);
    done_ = true;
  }

 private:
  std::string url_;
  bool done_ = false;
  std::string error_;
  long status_ = 0;
  std::vector<std::uint8_t> bytes_;
};

// One transfer on the multi handle. Heap-allocated so the address libcurl's callbacks
// receive stays put while the map of transfers changes.
struct CurlWeb::Transfer {
  CURL* easy = nullptr;
  std::weak_ptr<Request> owner;
  // When the request first had its connection: the whole-transfer time-out counts from here.
  std::optional<std::chrono::steady_clock::time_point>
      connected_at;  // weak: dropping the last owner cancels the transfer
  std::size_t cap = 0;
  std::vector<std::uint8_t> body;
  bool over_cap = false;   // the write callback stopped a body bigger than the cap
  bool connected = false;  // the connection (TLS included) was established
  bool secure = false;     // the address asked for https
  std::string reason;      // reason phrase of the latest status line
  std::string location;    // Location header of the latest response, if any
  char curl_error[CURL_ERROR_SIZE] = {};

  // libcurl's callbacks; `user` is the Transfer.
  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user);
  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user);
  static int on_connected(void* user, char*, char*, int, int);
  // The error text once the transfer ended; empty on success.
  std::string describe(CURLcode code, long status, const WebOptions& options) const;
};

std::size_t CurlWeb::Transfer::on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<CurlWeb::Transfer*>(user);
  const std::size_t length = size * count;
  long status = 0;
  curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 400) {
    // The body of an error response is never kept, so it is not worth receiving; the
    // status alone becomes the error text.
    return CURL_WRITEFUNC_ERROR;
  }
  if (length > transfer.cap - transfer.body.size()) {
    transfer.over_cap = true;
    return CURL_WRITEFUNC_ERROR;
  }
  transfer.body.insert(transfer.body.end(), data, data + length);
  return length;
}

std::size_t CurlWeb::Transfer::on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<CurlWeb::Transfer*>(user);
  const std::size_t length = size * count;
  const std::string_view line(data, length);
  // "HTTP/1.1 404 Not Found": every response of a redirect chain starts with one, so the
  // last one seen belongs to the final response. HTTP/2 sends no phrase.
  if (line.starts_with("HTTP/")) {
    const std::size_t code_start = line.find(' ');
    const std::size_t phrase_start = code_start == std::string_view::npos ? code_start : line.find(' ', code_start + 1);
    transfer.reason = phrase_start == std::string_view::npos ? std::string() : trimmed(line.substr(phrase_start));
    // A redirect's own body is skipped by libcurl; only the final body is collected.
    transfer.body.clear();
    transfer.location.clear();
  } else if (line.size() > 9 && curl_strnequal(line.data(), "location:", 9) != 0) {
    transfer.location = trimmed(line.substr(9));
  }
  return length;
}

int CurlWeb::Transfer::on_connected(void* user, char*, char*, int, int) {
  auto& transfer = *static_cast<CurlWeb::Transfer*>(user);
  transfer.connected = true;
  // Called again for each redirect: the time-out covers the whole chain.
  if (!transfer.connected_at) transfer.connected_at = std::chrono::steady_clock::now();
  return CURL_PREREQFUNC_OK;
}

namespace {

std::string over_cap_text(std::size_t cap) { return "response larger than " + std::to_string(cap) + " bytes"; }

std::string http_status_text(long status, const std::string& reason) {
  std::string text = "HTTP " + std::to_string(status);
  const std::string_view phrase = reason.empty() ? standard_reason(status) : reason;
  if (!phrase.empty()) {
    text += ' ';
    text += phrase;
  }
  return text;
}

// libcurl's messages say how long an attempt took ("... after 5 ms: ..."): wall-clock time,
// which would make two runs of the same session log different texts. Left out.
std::string without_elapsed_time(std::string text) {
  static const std::regex elapsed(R"( after [0-9]+ ms)");
  return std::regex_replace(text, elapsed, "");
}

}  // namespace

// Each kind of failure gets its own wording so a log line says what went wrong without
// looking anything up.
std::string CurlWeb::Transfer::describe(CURLcode code, long status, const WebOptions& options) const {
  const Transfer& transfer = *this;
  // A status of 400 or more is the answer, whatever stopped the body afterwards.
  if (status >= 400) return http_status_text(status, transfer.reason);
  const std::string curl_text =
      without_elapsed_time(transfer.curl_error[0] != '\0' ? transfer.curl_error : curl_easy_strerror(code));
  switch (code) {
    case CURLE_OK: return {};
    case CURLE_WRITE_ERROR:
      if (transfer.over_cap) return over_cap_text(transfer.cap);
      return "request failed: " + curl_text;
    case CURLE_FILESIZE_EXCEEDED: return over_cap_text(transfer.cap);
    case CURLE_OPERATION_TIMEDOUT:
      if (!transfer.connected) {
        return "connection timed out: no connection within " + seconds_text(options.connect_timeout_seconds) + " s";
      }
      return "no data received for " + std::to_string(static_cast<long>(std::ceil(options.stall_timeout_seconds))) +
             " s";
    case CURLE_COULDNT_RESOLVE_HOST: return "address lookup failed: " + curl_text;
    case CURLE_COULDNT_RESOLVE_PROXY: return "proxy lookup failed: " + curl_text;
    case CURLE_COULDNT_CONNECT: return "connection failed: " + curl_text;
    case CURLE_UNSUPPORTED_PROTOCOL: {
      // The address itself was checked in get(): a redirect to a refused scheme, or a
      // response that is no HTTP (a broken status line, HTTP/0.9) gets here.
      if (status < 300 || status > 399 || transfer.location.empty()) return "bad response: " + curl_text;
      // A relative location keeps the scheme, so only an absolute one can be refused.
      if (transfer.secure && address_part(transfer.location, CURLUPART_SCHEME) == "http") {
        return "redirect refused (from https to http): " + transfer.location;
      }
      return "redirect refused (http and https only): " + curl_text;
    }
    case CURLE_URL_MALFORMAT: return "bad address: " + curl_text;
    case CURLE_FILE_COULDNT_READ_FILE: return "could not read file: " + curl_text;
    case CURLE_TOO_MANY_REDIRECTS: return "too many redirects: " + curl_text;
    case CURLE_PEER_FAILED_VERIFICATION: return "secure connection refused, server not trusted: " + curl_text;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE: return "secure connection failed: " + curl_text;
    case CURLE_GOT_NOTHING: return "no response: " + curl_text;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE: return "connection broken: " + curl_text;
    default: return "request failed: " + curl_text;
  }
}

CurlWeb::CurlWeb(WebOptions options) : CurlWeb(options, std::string()) {}

CurlWeb::CurlWeb(WebOptions options, std::string trusted_certificates_file)
    : options_(options), trusted_certificates_file_(std::move(trusted_certificates_file)) {
  FPS_ASSERT(options_.connect_timeout_seconds > 0, "connect time-out must be positive");
  FPS_ASSERT(options_.stall_timeout_seconds > 0, "stall time-out must be positive");
  FPS_ASSERT(options_.transfer_timeout_seconds > 0, "transfer time-out must be positive");
  FPS_ASSERT(options_.max_response_bytes > 0, "response size cap must be positive");
  init_curl_once();
  multi_ = curl_multi_init();
  FPS_ASSERT(multi_ != nullptr, "curl_multi_init failed");
  curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, kMaxConnectionsPerHost);
}

CurlWeb::~CurlWeb() {
  const std::string cancelled = "request cancelled: web requests shut down";
  for (auto& [easy, transfer] : transfers_) {
    if (auto request = transfer->owner.lock()) request->complete(0, cancelled, {});
    curl_multi_remove_handle(multi_, easy);
    curl_easy_cleanup(easy);
  }
  transfers_.clear();
  for (auto& [weak, text] : failed_at_start_) {
    if (auto request = weak.lock()) request->complete(0, text, {});
  }
  failed_at_start_.clear();
  for (auto& [weak, path] : file_reads_) {
    if (auto request = weak.lock()) request->complete(0, cancelled, {});
  }
  file_reads_.clear();
  curl_multi_cleanup(multi_);
}

std::shared_ptr<WebRequest> CurlWeb::get(const std::string& url) {
  auto request = std::make_shared<Request>(url);
  auto fail = [&](std::string text) -> std::shared_ptr<WebRequest> {
    failed_at_start_.emplace_back(request, std::move(text));
    return request;
  };
  if (std::string problem = address_problem(url); !problem.empty()) return fail(std::move(problem));
  if (address_part(url, CURLUPART_SCHEME) == "file") {
    // Read by poll() itself, never by libcurl: its file reader opens a pipe blocking and
    // reads a device without end, and a regular file at get() can be a pipe by then.
    Result<std::string> path = file_path(url);
    if (!path) return fail(path.error());
    file_reads_.emplace_back(request, path.value());
    return request;
  }

  CURL* easy = curl_easy_init();
  if (easy == nullptr) return fail("request failed: could not start a transfer");
  auto transfer = std::make_unique<Transfer>();
  transfer->easy = easy;
  transfer->owner = request;
  transfer->cap = options_.max_response_bytes;

  if (const CURLcode code = curl_easy_setopt(easy, CURLOPT_URL, url.c_str()); code != CURLE_OK) {
    curl_easy_cleanup(easy);
    return fail(std::string("bad address: ") + curl_easy_strerror(code));
  }

  const auto connect_ms = static_cast<long>(std::ceil(options_.connect_timeout_seconds * 1000.0));
  const auto stall_s = static_cast<long>(std::ceil(options_.stall_timeout_seconds));
  CURLcode code = CURLE_OK;
  auto set = [&](CURLoption option, auto value) {
    if (code == CURLE_OK) code = curl_easy_setopt(easy, option, value);
  };
  set(CURLOPT_PRIVATE, static_cast<void*>(transfer.get()));
  set(CURLOPT_ERRORBUFFER, static_cast<char*>(transfer->curl_error));
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_HTTPGET, 1L);
  set(CURLOPT_USERAGENT, "fps-runtime");
  // Only what the game needs: anything else (ftp, smb, ...) is refused before it starts,
  // and a redirect can never lead to a local file.
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect keeps the security it started with: https leads only to https.
  const bool secure = address_part(url, CURLUPART_SCHEME) == "https";
  transfer->secure = secure;
  set(CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, kMaxRedirects);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  if (!trusted_certificates_file_.empty()) {
    set(CURLOPT_CAINFO, trusted_certificates_file_.c_str());
    set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  }
  set(CURLOPT_CONNECTTIMEOUT_MS, connect_ms);
  // A stall is less than 1 byte per second for the whole stall time: no data at all.
  set(CURLOPT_LOW_SPEED_LIMIT, 1L);
  set(CURLOPT_LOW_SPEED_TIME, stall_s);
  // Refuses a response whose Content-Length is over the cap before any body arrives.
  set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.max_response_bytes));
  set(CURLOPT_WRITEFUNCTION, &Transfer::on_body);
  set(CURLOPT_WRITEDATA, static_cast<void*>(transfer.get()));
  set(CURLOPT_HEADERFUNCTION, &Transfer::on_header);
  set(CURLOPT_HEADERDATA, static_cast<void*>(transfer.get()));
  set(CURLOPT_PREREQFUNCTION, &Transfer::on_connected);
  set(CURLOPT_PREREQDATA, static_cast<void*>(transfer.get()));
  if (code != CURLE_OK) {
    curl_easy_cleanup(easy);
    return fail(std::string("request failed: could not set up the transfer: ") + curl_easy_strerror(code));
  }
  if (const CURLMcode added = curl_multi_add_handle(multi_, easy); added != CURLM_OK) {
    curl_easy_cleanup(easy);
    return fail(std::string("request failed: could not start the transfer: ") + curl_multi_strerror(added));
  }
  transfers_.emplace(easy, std::move(transfer));
  return request;
}

void CurlWeb::poll() {
  // Transfers nobody holds any more are stopped first, before they cost another step.
  for (auto it = transfers_.begin(); it != transfers_.end();) {
    if (it->second->owner.expired()) {
      curl_multi_remove_handle(multi_, it->first);
      curl_easy_cleanup(it->first);
      it = transfers_.erase(it);
    } else {
      ++it;
    }
  }

  auto failed = std::move(failed_at_start_);
  failed_at_start_.clear();
  for (auto& [weak, text] : failed) {
    if (auto request = weak.lock()) request->complete(0, std::move(text), {});
  }
  auto reads = std::move(file_reads_);
  file_reads_.clear();
  for (auto& [weak, path] : reads) {
    auto request = weak.lock();
    if (!request) continue;
    FileRead read = read_regular_file(path, options_.max_response_bytes);
    std::string error = file_read_text(read, path, options_.max_response_bytes);
    request->complete(0, std::move(error), std::move(read.bytes));
  }

  int running = 0;
  const CURLMcode status = curl_multi_perform(multi_, &running);
  if (status != CURLM_OK) {
    // The multi handle cannot go on: end every transfer with the reason instead of leaving
    // its waiters waiting for ever.
    std::vector<void*> all;
    for (const auto& [easy, transfer] : transfers_) all.push_back(easy);
    for (void* easy : all) {
      if (auto request = transfers_[easy]->owner.lock()) {
        request->complete(0, std::string("web requests failed: ") + curl_multi_strerror(status), {});
      }
      remove(easy);
    }
    return;
  }

  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    // The message dies with its handle: copy what is needed first.
    CURL* easy = message->easy_handle;
    const CURLcode result = message->data.result;
    auto it = transfers_.find(easy);
    if (it == transfers_.end()) continue;
    finish(*it->second, result);
    remove(easy);
  }
  end_overdue_transfers();
}

void CurlWeb::wait(double max_seconds) {
  // Work that needs no network is done by the next poll() at once.
  if (transfers_.empty() || !failed_at_start_.empty() || !file_reads_.empty()) return;
  double seconds = std::max(0.0, max_seconds);
  // The whole-transfer time-out is ours: wake no later than the first transfer's.
  const auto now = std::chrono::steady_clock::now();
  for (const auto& [easy, transfer] : transfers_) {
    if (!transfer->connected_at) continue;
    const std::chrono::duration<double> left =
        *transfer->connected_at + std::chrono::duration<double>(options_.transfer_timeout_seconds) - now;
    seconds = std::min(seconds, std::max(0.0, left.count()));
  }
  const int ms = static_cast<int>(std::min(std::ceil(seconds * 1000.0), 3'600'000.0));
  int ready = 0;
  // Sleeps in poll(2) on the transfers' sockets, waking for data or libcurl's own timers.
  curl_multi_poll(multi_, nullptr, 0, ms, &ready);
}

// libcurl's own checks see a stall (no bytes at all) but not a body that keeps trickling
// in; the whole-transfer time-out is ours, checked after each step.
void CurlWeb::end_overdue_transfers() {
  const auto now = std::chrono::steady_clock::now();
  const std::chrono::duration<double> allowed(options_.transfer_timeout_seconds);
  std::vector<void*> overdue;
  for (const auto& [easy, transfer] : transfers_) {
    if (transfer->connected_at && now - *transfer->connected_at >= allowed) overdue.push_back(easy);
  }
  for (void* easy : overdue) {
    Transfer& transfer = *transfers_[easy];
    if (auto request = transfer.owner.lock()) {
      long status = 0;
      curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
      request->complete(
          status, "transfer timed out: not complete within " + seconds_text(options_.transfer_timeout_seconds) + " s",
          {});
    }
    remove(easy);
  }
}

void CurlWeb::finish(Transfer& transfer, int curl_code) {
  auto request = transfer.owner.lock();
  if (!request) return;
  long status = 0;
  curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  std::string error = transfer.describe(static_cast<CURLcode>(curl_code), status, options_);
  request->complete(status, std::move(error), std::move(transfer.body));
}

void CurlWeb::remove(void* easy) {
  auto it = transfers_.find(easy);
  if (it == transfers_.end()) return;
  curl_multi_remove_handle(multi_, easy);
  curl_easy_cleanup(easy);
  transfers_.erase(it);
}

}  // namespace fps
