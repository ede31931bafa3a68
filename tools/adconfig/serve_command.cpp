// serve: the files of one folder over HTTP on 127.0.0.1, so account and global documents and
// promotion images can be tried on a phone or the headless game before they are published.
// Only regular files inside the folder are served: no listings, no "..", no hidden files, and
// no symbolic link that leads outside the folder.

#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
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
};

Lookup look_up(const fs::path& root, const std::string& request_path) {
  if (request_path.empty() || request_path.front() != '/' || request_path.find('\0') != std::string::npos) {
    return {400, {}};
  }
  fs::path relative;
  std::size_t start = 1;
  while (start <= request_path.size()) {
    std::size_t end = request_path.find('/', start);
    if (end == std::string::npos) end = request_path.size();
    std::string segment = request_path.substr(start, end - start);
    start = end + 1;
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") return {403, {}};
    if (segment.front() == '.') return {404, {}};  // hidden files stay private
    relative /= segment;
  }
  if (relative.empty()) return {404, {}};  // no listings
  std::error_code error;
  fs::path file = fs::canonical(root / relative, error);
  if (error) return {404, {}};
  if (!inside(root, file)) return {403, {}};
  if (!fs::is_regular_file(file, error)) return {404, {}};
  return {200, file};
}

void answer(const fs::path& root, const httplib::Request& request, httplib::Response& response) {
  Lookup found = look_up(root, request.path);
  if (found.status == 200) {
    Result<std::string> bytes = read_file(found.file.string());
    if (bytes) {
      response.status = 200;
      response.set_content(bytes.value(), content_type(found.file));
      return;
    }
    found.status = 404;
  }
  response.status = found.status;
  const char* text = found.status == 403   ? "forbidden: outside the served folder\n"
                     : found.status == 400 ? "bad request\n"
                                           : "not found\n";
  response.set_content(text, "text/plain; charset=utf-8");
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
  server.Get(".*", [&root](const httplib::Request& request, httplib::Response& response) {
    answer(root, request, response);
  });
  server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
    std::fprintf(stderr, "%s %s %d\n", request.method.c_str(), request.path.c_str(), response.status);
  });
  int port = options.port;
  bool bound =
      port == 0 ? (port = server.bind_to_any_port("127.0.0.1")) > 0 : server.bind_to_port("127.0.0.1", port);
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
