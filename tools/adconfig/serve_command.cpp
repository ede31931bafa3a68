// serve: the files of one folder over HTTP on 127.0.0.1, so account and global documents and
// promotion images can be tried on a phone or the headless game before they are published.
// Only regular files inside the folder that anyone on the machine may read are served: no
// listings, no "..", no hidden files (not even through a symbolic link), no symbolic link that
// leads outside the folder, and no file private to its owner (the server hands out the
// owner's rights to every local process). Requests must name the loopback server as their
// Host, so a web page that rebinds its own name to 127.0.0.1 gets nothing.

#include <fcntl.h>
#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "tools/adconfig/commands.h"
#include "tools/adconfig/tool_files.h"

namespace fps::tool {
namespace {

namespace fs = std::filesystem;

// The game's sample local document points at this port, so `adconfig serve build/publisher`
// serves what it asks for without further options.
constexpr int kDefaultPort = 8642;

struct ServeOptions {
  std::string folder;
  int port = kDefaultPort;
  bool help = false;
};

Result<int> parse_port(const std::string& text) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) {
    return Error{"--port takes a number from 0 to 65535, not " + text};
  }
  int port = std::stoi(text);
  if (port > 65535) return Error{"--port takes a number from 0 to 65535, not " + text};
  return port;
}

Result<ServeOptions> parse(Arguments& args) {
  ServeOptions options;
  bool have_folder = false;
  while (!args.done()) {
    if (args.take_option("--help") || args.take_option("-h")) {
      if (Status flag = args.refuse_value("--help"); !flag) return Error{flag.error()};
      options.help = true;
    } else if (args.take_option("--port")) {
      Result<std::string> text = args.take_value("--port");
      if (!text) return Error{text.error()};
      Result<int> port = parse_port(text.value());
      if (!port) return Error{port.error()};
      options.port = port.value();
    } else if (args.at_option()) {
      return unknown_option(args.peek(), "serve");
    } else if (have_folder) {
      return Error{"serve takes one folder; " + args.peek() + " is a second one"};
    } else {
      options.folder = args.take();
      have_folder = true;
    }
  }
  if (!options.help && !have_folder)
    return Error{"serve needs the folder to serve (see: adconfig serve --help)"};
  return options;
}

std::string content_type(const fs::path& file) {
  std::string extension = file.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".png") return "image/png";
  if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
  if (extension == ".txt") return "text/plain; charset=utf-8";
  if (extension == ".xml") return "application/xml";
  if (extension == ".json") return "application/json";
  if (extension == ".html" || extension == ".htm") return "text/html; charset=utf-8";
  return "application/octet-stream";
}

// Whether `path` (canonical) is `root` (canonical) or lies below it.
bool inside(const fs::path& root, const fs::path& path) {
  auto [root_end, path_at] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return root_end == root.end();
}

// What a request path names: a status and, for 200, the file.
struct Lookup {
  int status;
  fs::path file;
  const char* text = "";  // the body of a refusal
};

constexpr const char* kNotFound = "not found\n";
constexpr const char* kOutside = "forbidden: outside the served folder\n";
constexpr const char* kPrivate = "forbidden: the file is not readable by others\n";

Lookup look_up(const fs::path& root, const std::string& request_path) {
  if (request_path.empty() || request_path.front() != '/' || request_path.find('\0') != std::string::npos) {
    return {400, {}, "bad request\n"};
  }
  fs::path relative;
  std::size_t start = 1;
  while (start <= request_path.size()) {
    std::size_t end = request_path.find('/', start);
    if (end == std::string::npos) end = request_path.size();
    std::string segment = request_path.substr(start, end - start);
    start = end + 1;
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") return {403, {}, kOutside};
    if (segment.front() == '.') return {404, {}, kNotFound};  // hidden files stay private
    relative /= segment;
  }
  if (relative.empty()) return {404, {}, kNotFound};  // no listings
  std::error_code error;
  fs::path file = fs::canonical(root / relative, error);
  if (error) return {404, {}, kNotFound};
  if (!inside(root, file)) return {403, {}, kOutside};
  // A link inside the folder may lead to a hidden file or folder: what counts is where it leads.
  for (const fs::path& part : file.lexically_relative(root)) {
    std::string name = part.string();
    if (!name.empty() && name.front() == '.') return {404, {}, kNotFound};
  }
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {404, {}, kNotFound};
  if ((info.st_mode & S_IROTH) == 0) return {403, {}, kPrivate};
  return {200, file};
}

// Reads the file look_up() chose. The last component is opened without following a link (the
// path is canonical, so a link there now means it was swapped in meanwhile), and the file is
// checked again on the open descriptor.
Lookup read_served(const Lookup& found, std::string& bytes) {
  int fd = ::open(found.file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return {404, {}, kNotFound};
  struct stat info {};
  Lookup result = found;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    result = {404, {}, kNotFound};
  } else if ((info.st_mode & S_IROTH) == 0) {
    result = {403, {}, kPrivate};
  } else {
    Result<std::string> read = read_bounded(fd, found.file.string(), SIZE_MAX, "");
    if (read) {
      bytes = std::move(read.value());
    } else {
      result = {404, {}, kNotFound};
    }
  }
  ::close(fd);
  return result;
}

// Whether the request names this server as its Host: the loopback address or localhost, with
// the port it listens on. Anything else is a name the browser resolved here (DNS rebinding).
bool for_this_server(const httplib::Request& request, int port) {
  if (request.get_header_value_count("Host") != 1) return false;
  const std::string host = request.get_header_value("Host");
  const std::string suffix = ":" + std::to_string(port);
  return host == "127.0.0.1" + suffix || host == "localhost" + suffix;
}

void answer(const fs::path& root, int port, const httplib::Request& request, httplib::Response& response) {
  if (!for_this_server(request, port)) {
    response.status = 421;
    response.set_content("misdirected request: use http://127.0.0.1:" + std::to_string(port) + "/\n",
                         "text/plain; charset=utf-8");
    return;
  }
  Lookup found = look_up(root, request.path);
  std::string bytes;
  if (found.status == 200) found = read_served(found, bytes);
  response.status = found.status;
  if (found.status == 200) {
    response.set_content(bytes, content_type(found.file));
  } else {
    response.set_content(found.text, "text/plain; charset=utf-8");
  }
}

// The request path as the log shows it: control bytes as \xNN, so a request cannot write
// lines of its own into the log.
std::string loggable(const std::string& path) {
  std::string out;
  for (char c : path) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || c == '\\') {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

// Why `root` must not be served, or empty text: a folder that holds the private folder or is
// a build folder has the pass phrase file somewhere below it.
std::string unsafe_folder(const fs::path& root) {
  std::error_code error;
  if (fs::exists(root / "private", error)) return "it holds a private folder";
  if (fs::exists(root / "CMakeCache.txt", error)) return "it is a build folder (it holds CMakeCache.txt)";
  return "";
}

}  // namespace

Status run_serve(Arguments& args, CommonOptions) {
  Result<ServeOptions> parsed = parse(args);
  if (!parsed) return Error{parsed.error()};
  const ServeOptions& options = parsed.value();
  if (options.help) {
    std::fputs(kServeHelp, stdout);
    return ok_status();
  }
  std::error_code error;
  if (!fs::is_directory(options.folder, error))
    return Error{"cannot serve " + options.folder + ": not a folder"};
  const fs::path root = fs::canonical(options.folder, error);
  if (error) return Error{"cannot serve " + options.folder + ": " + error.message()};
  if (std::string why = unsafe_folder(root); !why.empty()) {
    return Error{"cannot serve " + options.folder + ": " + why +
                 "; serve the publisher folder of the build instead (adconfig serve build/publisher)"};
  }

  // The signals that stop the server are taken by this thread alone, through sigwait(); the
  // server's threads inherit the blocked mask, so no handler runs in the middle of them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &stop_signals, &previous);

  httplib::Server server;
  server.set_keep_alive_max_count(1);  // one request per connection: stopping never waits on idle clients
  server.set_read_timeout(5, 0);
  server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
    std::fprintf(stderr, "%s %s %d\n", loggable(request.method).c_str(), loggable(request.path).c_str(),
                 response.status);
  });
  int port = options.port;
  bool bound =
      port == 0 ? (port = server.bind_to_any_port("127.0.0.1")) > 0 : server.bind_to_port("127.0.0.1", port);
  // The route is added once the port is known: the Host check needs it.
  server.Get(".*", [&root, port](const httplib::Request& request, httplib::Response& response) {
    answer(root, port, request, response);
  });
  if (!bound) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return Error{"cannot listen on 127.0.0.1:" + std::to_string(options.port) + " (is the port in use?)"};
  }
  std::printf("Serving %s on http://127.0.0.1:%d/\n", options.folder.c_str(), port);
  std::fflush(stdout);

  std::atomic<bool> stopping{false};
  std::atomic<bool> loop_ended{false};
  bool failed = false;
  std::thread listener([&] {
    failed = !server.listen_after_bind();
    loop_ended = true;
    // A loop that ends by itself wakes the waiting thread.
    if (!stopping) kill(getpid(), SIGTERM);
  });
  // stop() has no effect before the accept loop runs, so wait for it; the socket already
  // listens, and a signal that comes meanwhile stays pending for sigwait().
  while (!server.is_running() && !loop_ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);
  stopping = true;
  server.stop();
  listener.join();
  // The signals stay blocked: the process ends right after this, and a late wake-up signal
  // must not kill it on the way out.
  if (failed) return Error{"the server on 127.0.0.1:" + std::to_string(port) + " stopped with an error"};
  return ok_status();
}

}  // namespace fps::tool
