/*
 * Accepts loopback connections in one poll loop and answers each on its own thread, which reads a
 * request head, parses it, asks the handler for a response and sends that back. listen() must
 * succeed before run(), since it creates both the listening socket and the pipe through which
 * stop() wakes the loop. The list of connections is shared state under the mutex. A connection's
 * thread never closes its own socket: it sets `done`, and reap() joins the thread and then closes
 * the descriptor.
 */
#include "tools/adconfig/http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace fps::tool {

using Clock = std::chrono::steady_clock;

// Held by unique_ptr so that its address stays fixed while the vector grows, because the thread
// keeps a reference to it. `done` is atomic since the connection's thread sets it while reap()
// reads it from another.
struct HttpServer::Connection {
  int fd = -1;
  std::thread thread;
  std::atomic<bool> done{false};
};

namespace {

const char* reason_phrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 421: return "Misdirected Request";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
  }
  return "Error";
}

int remaining_ms(Clock::time_point deadline) {
  // Rounds down to whole milliseconds, so less than one left counts as expired.
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(left);
}

// Waits for `events` on `fd` until `deadline`; false on time-out, error or hang-up.
bool wait_for(int fd, short events, Clock::time_point deadline) {
  while (true) {
    pollfd p{fd, events, 0};
    int left = remaining_ms(deadline);
    if (left == 0) return false;
    int ready = ::poll(&p, 1, left);
    // A signal does not extend the wait: the time left is worked out again from the same deadline.
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0 && (p.revents & events) != 0;
  }
}

// Sends all of `data`, giving up when the client takes nothing for `stall`.
bool send_all(int fd, const char* data, std::size_t size, std::chrono::milliseconds stall) {
  std::size_t sent = 0;
  while (sent < size) {
    // The stall time starts afresh on each pass, so a slow client that keeps taking bytes may take
    // as long as it needs.
    if (!wait_for(fd, POLLOUT, Clock::now() + stall)) return false;
    // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE. MSG_DONTWAIT leaves all
    // waiting to the poll above, where it is bounded.
    ssize_t put = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (put < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return false;
    }
    sent += static_cast<std::size_t>(put);
  }
  return true;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path of a request target, percent-decoded; false for a bad escape.
bool decode_path(const std::string& target, std::string& path) {
  // The query is cut off before decoding, so an escaped question mark (%3F) stays part of the
  // path.
  std::string raw = target.substr(0, target.find_first_of("?#"));
  path.clear();
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '%') {
      path += raw[i];
      continue;
    }
    // Both digits must be there: in "/%4" the sign is at 1 and the size is 3, so 1 + 2 >= 3
    // refuses it.
    if (i + 2 >= raw.size()) return false;
    int high = hex_value(raw[i + 1]);
    int low = hex_value(raw[i + 2]);
    if (high < 0 || low < 0) return false;
    // For example %2e gives 2 * 16 + 14 = 46, a dot. The handler sees the path after decoding,
    // where an escaped dot or slash looks like a plain one.
    path += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.pop_back();
  std::size_t start = text.find_first_not_of(" \t");
  return start == std::string::npos ? std::string() : text.substr(start);
}

bool same_name(const std::string& a, const char* b) { return ::strcasecmp(a.c_str(), b) == 0; }

// Parses a request head (everything before the blank line); the status to answer when bad.
int parse_head(const std::string& head, HttpRequest& request) {
  // Lines are split at the line feed alone and trimmed() drops the carriage return, so both line
  // endings work. With no line feed the whole head is the request line and the header loop is
  // skipped.
  std::size_t line_end = head.find('\n');
  std::string line = trimmed(head.substr(0, line_end));
  std::size_t first = line.find(' ');
  std::size_t second = first == std::string::npos ? std::string::npos : line.find(' ', first + 1);
  if (second == std::string::npos || line.compare(second + 1, 5, "HTTP/") != 0) return 400;
  request.method = line.substr(0, first);
  // In "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 6 - 3 - 1 = 2 characters
  // "/a".
  std::string target = line.substr(first + 1, second - first - 1);
  if (target.empty() || target.front() != '/' || !decode_path(target, request.path)) return 400;
  std::size_t at = line_end;
  while (at != std::string::npos && at + 1 < head.size()) {
    std::size_t end = head.find('\n', at + 1);
    std::string header = head.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    at = end;
    std::size_t colon = header.find(':');
    if (colon == std::string::npos) {
      if (trimmed(header).empty()) continue;
      return 400;
    }
    if (same_name(trimmed(header.substr(0, colon)), "Host")) {
      // Every Host header is counted but only the first value is kept, so the handler can tell a
      // repeated header from a single one.
      if (request.host_count++ == 0) request.host = trimmed(header.substr(colon + 1));
    }
  }
  return 0;
}

void send_status(int fd, int status, const std::string& body, std::chrono::milliseconds stall) {
  std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reason_phrase(status) +
                     "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
                     "\r\nConnection: close\r\n\r\n" + body;
  (void)send_all(fd, text.data(), text.size(), stall);
}

}  // namespace

HttpServer::HttpServer(HttpServerOptions options) : options_(options) {}

HttpServer::~HttpServer() {
  // The threads must be gone before the members they use are destroyed.
  reap(true);
  for (int fd : {listen_fd_, wake_[0], wake_[1]}) {
    if (fd >= 0) ::close(fd);
  }
}

Status HttpServer::listen(int port) {
  const std::string where = "127.0.0.1:" + std::to_string(port);
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) return Error{"cannot listen on " + where + ": " + std::strerror(errno)};
  // SO_REUSEADDR only lets a restarted server take its port back from connections still
  // closing; without SO_REUSEPORT no second listener can share the port.
  int yes = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (errno == EADDRINUSE) {
      return Error{"cannot listen on " + where + ": the port is taken (another server listens there)"};
    }
    return Error{"cannot listen on " + where + ": " + std::strerror(errno)};
  }
  if (::listen(listen_fd_, 64) != 0) return Error{"cannot listen on " + where + ": " + std::strerror(errno)};
  // With port 0 the system picks the port, so the number is read back from the socket for port().
  socklen_t length = sizeof address;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  // Non-blocking, so stop() cannot hang on a full pipe; a full pipe already wakes the loop.
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return Error{std::string("cannot start: ") + std::strerror(errno)};
  return ok_status();
}

// The byte is never read back, so the pipe stays readable and a later run() would also return at
// once.
void HttpServer::stop() {
  char byte = 1;
  (void)!::write(wake_[1], &byte, 1);
}

// Takes entries off the list under the lock but joins them after releasing it. The descriptor is
// closed only after the join; otherwise its number could be reused while the thread still reads or
// writes it.
void HttpServer::reap(bool all) {
  std::vector<std::unique_ptr<Connection>> finished;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
      if (all || (*it)->done) {
        // Ends a connection still waiting on its client: its poll wakes at once.
        if (all && !(*it)->done) ::shutdown((*it)->fd, SHUT_RDWR);
        finished.push_back(std::move(*it));
        it = connections_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& connection : finished) {
    if (connection->thread.joinable()) connection->thread.join();
    ::close(connection->fd);
  }
}

void HttpServer::run(const Handler& handler, const Logger& logger) {
  while (true) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    int ready = ::poll(fds, 2, 1000);  // the time-out only tidies up finished connections
    reap(false);
    if (ready < 0 && errno != EINTR) break;
    // Tested before accepting, so a stop wins over a connection that arrives at the same moment.
    if (fds[1].revents != 0) break;
    if ((fds[0].revents & POLLIN) == 0) continue;
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard<std::mutex> lock(mutex_);
    // With the default limit, the 65th connection at once is refused. The refusal is sent from the
    // accept loop with the lock held, hence its short stall time.
    if (static_cast<int>(connections_.size()) >= options_.max_connections) {
      send_status(fd, 503, "busy: too many connections\n", std::chrono::milliseconds(100));
      ::close(fd);
      continue;
    }
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    Connection& made = *connection;
    connections_.push_back(std::move(connection));
    // The handler and logger are captured by reference, which holds because run() joins every
    // thread before it returns. Both are called from several threads at once and must allow that.
    made.thread = std::thread([this, &made, &handler, &logger] {
      serve_connection(made, handler, logger);
      made.done = true;
    });
  }
  reap(true);
}

void HttpServer::serve_connection(Connection& connection, const Handler& handler, const Logger& logger) {
  const int fd = connection.fd;
  // Fixed once for the whole head, so sending it in small pieces gains no extra time.
  const Clock::time_point deadline = Clock::now() + options_.head_deadline;
  std::string head;
  std::size_t end = std::string::npos;
  char buffer[64 * 1024];
  while (true) {
    end = head.find("\r\n\r\n");
    if (end == std::string::npos) end = head.find("\n\n");
    // The limit holds whether the head came in many reads or in one.
    if ((end == std::string::npos ? head.size() : end) > options_.max_head_bytes) {
      send_status(fd, 431, "request head too large\n", options_.stall_deadline);
      return;
    }
    if (end != std::string::npos) break;
    if (!wait_for(fd, POLLIN, deadline)) {
      // The deadline passed (or the client went away): whatever came is dropped.
      send_status(fd, 408, "request timeout\n", std::chrono::milliseconds(100));
      return;
    }
    ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    // The client closed before completing its head: nothing is answered or logged.
    if (got == 0) return;
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return;
    }
    head.append(buffer, static_cast<std::size_t>(got));
  }
  // Drops the blank line and anything received after it.
  head.resize(end);

  HttpRequest request;
  if (int bad = parse_head(head, request); bad != 0) {
    send_status(fd, bad, "bad request\n", options_.stall_deadline);
    logger(request, bad);
    return;
  }
  if (request.method != "GET" && request.method != "HEAD") {
    send_status(fd, 405, "only GET and HEAD\n", options_.stall_deadline);
    logger(request, 405);
    return;
  }
  HttpResponse response = handler(request);
  // HEAD announces the same length as GET, though no body follows.
  const std::uint64_t length = response.file_fd >= 0 ? response.file_size : response.body.size();
  std::string header = "HTTP/1.1 " + std::to_string(response.status) + " " + reason_phrase(response.status) +
                       "\r\nContent-Type: " + response.content_type + "\r\nContent-Length: " + std::to_string(length) +
                       "\r\nConnection: close\r\n\r\n";
  // Logged before sending, so the status appears even when the client goes away midway.
  logger(request, response.status);
  bool sending = send_all(fd, header.data(), header.size(), options_.stall_deadline);
  if (sending && request.method == "GET") {
    if (response.file_fd < 0) {
      sending = send_all(fd, response.body.data(), response.body.size(), options_.stall_deadline);
    } else {
      // Exactly the length announced, even if the file changes meanwhile.
      std::uint64_t left = response.file_size;
      // Reads at most one buffer at a time: 150000 bytes go as 65536, 65536 and 18928.
      while (sending && left > 0) {
        ssize_t got =
            ::read(response.file_fd, buffer, static_cast<std::size_t>(std::min<std::uint64_t>(left, sizeof buffer)));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // shorter than announced: the client sees the connection end early
        sending = send_all(fd, buffer, static_cast<std::size_t>(got), options_.stall_deadline);
        left -= static_cast<std::uint64_t>(got);
      }
    }
  }
  // Reached after HEAD and after a failed send too, so a descriptor returned by the handler is
  // always closed here.
  if (response.file_fd >= 0) ::close(response.file_fd);
  ::shutdown(fd, SHUT_WR);
}

}  // namespace fps::tool
