/*
 * Runs a real nginx as a child process on a loopback port, so that tests can fetch files from it
 * over HTTP. A start writes a complete configuration into the object's own folder, launches the
 * binary found at construction and polls the port until it answers or the child dies. The process
 * id, the port and the folder are the shared state: stopping acts on the id, addresses are built
 * from the port of the last start, and the log readers open files that nginx left in the folder.
 */
#include "tests/e2e/nginx_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/e2e/child_process.h"

namespace fps::e2e {
namespace {

// The three fixed places are tried before the PATH entries, so an nginx in /usr/sbin wins over one
// found through PATH. The result is empty when no candidate is executable.
std::string find_binary() {
  std::vector<std::string> places = {"/usr/sbin/nginx", "/usr/bin/nginx", "/usr/local/sbin/nginx"};
  if (const char* path = std::getenv("PATH")) {
    std::stringstream dirs(path);
    for (std::string dir; std::getline(dirs, dir, ':');) places.push_back(dir + "/nginx");
  }
  for (const std::string& place : places) {
    if (::access(place.c_str(), X_OK) == 0) return place;
  }
  return {};
}

// Probes with a bare TCP connect and closes at once without sending a request; a refused
// connection simply reads as "not up yet".
bool accepts_connections(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

NginxServer::NginxServer() : binary_(find_binary()) {}

NginxServer::~NginxServer() { stop(); }

// Binding to port 0 makes the kernel pick an unused port, and getsockname reads the choice back.
// The result is 0 if either call fails. The socket is closed before returning so that nginx can
// bind the same port.
int NginxServer::free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = 0;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

// `extra` is pasted inside the server block right after `root`, so it must hold whole directives,
// each with its own semicolon or braces. False means nginx is absent, already running, or did not
// come up.
bool NginxServer::start(const std::string& root, const std::string& extra) {
  if (!installed() || running()) return false;
  const std::string dir = folder_.path();
  for (const char* sub : {"body", "proxy", "fastcgi", "uwsgi", "scgi"})
    std::filesystem::create_directories(dir + "/" + sub);
  port_ = free_port();
  // Only what a static server needs: the default modules' temporary paths point here too,
  // so nothing is written outside the folder.
  std::ofstream(dir + "/nginx.conf") << "daemon off;\n"
                                        "worker_processes 1;\n"
                                        "pid "
                                     << dir
                                     << "/nginx.pid;\n"
                                        "error_log "
                                     << dir
                                     << "/error.log info;\n"
                                        "events { worker_connections 64; }\n"
                                        "http {\n"
                                        "  access_log "
                                     << dir
                                     << "/access.log;\n"
                                        "  client_body_temp_path "
                                     << dir
                                     << "/body;\n"
                                        "  proxy_temp_path "
                                     << dir
                                     << "/proxy;\n"
                                        "  fastcgi_temp_path "
                                     << dir
                                     << "/fastcgi;\n"
                                        "  uwsgi_temp_path "
                                     << dir
                                     << "/uwsgi;\n"
                                        "  scgi_temp_path "
                                     << dir
                                     << "/scgi;\n"
                                        "  types { image/png png; text/plain txt; }\n"
                                        "  default_type application/octet-stream;\n"
                                        "  server {\n"
                                        "    listen 127.0.0.1:"
                                     << port_
                                     << ";\n"
                                        "    root "
                                     << root << ";\n"
                                     << extra
                                     << "  }\n"
                                        "}\n";
  const std::vector<std::string> args = {binary_, "-p", dir + "/", "-c", dir + "/nginx.conf", "-e", dir + "/error.log"};
  // With "daemon off" nginx stays in the foreground, so this pid is the master itself, the process
  // that stop() must signal and wait for.
  const pid_t pid = start_child(args, {{1, "/dev/null"}, {2, dir + "/stderr.log"}});
  if (pid < 0) return false;
  pid_ = pid;
  // Up when the port answers; a server that exited (bad configuration, port taken) is gone.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (accepts_connections(port_)) return true;
    int status = 0;
    // WNOHANG gives 0 while the child lives and its pid once it has exited. That call also reaps
    // it, so the pid is forgotten here; otherwise stop() would signal a number the system may have
    // reused.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    std::this_thread::yield();
  }
  // The deadline passed with the child still alive but not answering, so it is ended rather than
  // left behind.
  stop();
  return false;
}

// Does nothing without a child, so the destructor may follow an explicit stop. Otherwise it blocks
// until the master has exited.
void NginxServer::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);  // the master ends its workers and closes their connections
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

std::string NginxServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string NginxServer::error_log() const {
  return read_text(folder_.path() + "/stderr.log") + read_text(folder_.path() + "/error.log");
}

std::vector<std::string> NginxServer::requests() const {
  // The default format: ... "GET /x HTTP/1.1" 200 ...
  std::vector<std::string> out;
  std::istringstream lines(read_text(folder_.path() + "/access.log"));
  for (std::string line; std::getline(lines, line);) {
    const auto open = line.find('"');
    // A missing opening quote passes npos on to `close`, so the single check below skips lines
    // lacking either quote.
    const auto close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close == std::string::npos) continue;
    std::string request = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 1));
    std::string status;
    // Extraction skips the blank and ends at the next one: from `"GET /a.png HTTP/1.1" 200 512`
    // the entry becomes `GET /a.png HTTP/1.1 200`.
    rest >> status;
    out.push_back(request + " " + status);
  }
  return out;
}

}  // namespace fps::e2e
