// serve: the files of one folder over HTTP on 127.0.0.1, so account and global documents and
// promotion images can be tried on a phone or the headless game before they are published.
// Only regular files inside the folder that anyone on the machine may read are served: no
// listings, no "..", no hidden files (not even through a symbolic link), no symbolic link that
// leads outside the folder, and no file that others could not read themselves (its mode, or
// a folder on its way from "/" that they may not enter: the server hands out the owner's
// rights to every local process). A folder that holds a build folder or a pass phrase file
// anywhere below it is not served at all. Requests must name the loopback server as their
// Host, so a web page that rebinds its own name to 127.0.0.1 gets nothing.

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "tools/adconfig/commands.h"
#include "tools/adconfig/http_server.h"

namespace fps::tool {
namespace {

namespace fs = std::filesystem;

// The game's sample local document points at this port, so `adconfig serve build/publisher`
// serves what it asks for without further options.
constexpr int kDefaultPort = 8642;

// Seconds a client has to send its whole request head.
constexpr int kDefaultDeadline = 10;

struct ServeOptions {
  std::string folder;
  int port = kDefaultPort;
  int deadline = kDefaultDeadline;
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
    } else if (args.take_option("--deadline")) {
      Result<std::string> text = args.take_value("--deadline");
      if (!text) return Error{text.error()};
      const std::string& value = text.value();
      if (value.empty() || value.size() > 4 || value.find_first_not_of("0123456789") != std::string::npos ||
          std::stoi(value) < 1) {
        return Error{"--deadline takes a number of seconds from 1 to 9999, not " + value};
      }
      options.deadline = std::stoi(value);
    } else if (args.at_option()) {
      return unknown_option(args.peek(), "serve");
    } else if (have_folder) {
      return Error{"serve takes one folder; " + args.peek() + " is a second one"};
    } else {
      options.folder = args.take();
      have_folder = true;
    }
  }
  if (!options.help && !have_folder) return Error{"serve needs the folder to serve (see: adconfig serve --help)"};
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

// Whether others may pass every folder from "/" down to `file` (canonical): a file of mode
// 0644 in a home folder of mode 0700 is as private as the folder.
bool others_may_enter_folders_of(const fs::path& file) {
  for (fs::path folder = file.parent_path();; folder = folder.parent_path()) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) return false;
    if (folder == folder.root_path() || folder.empty()) return true;
  }
}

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
  if ((info.st_mode & S_IROTH) == 0 || !others_may_enter_folders_of(file)) return {403, {}, kPrivate};
  return {200, file};
}

// Opens the file look_up() chose, for streaming. The last component is opened without
// following a link (the path is canonical, so a link there now means it was swapped in
// meanwhile), and the file is checked again on the open descriptor.
Lookup open_served(const Lookup& found, HttpResponse& response) {
  int fd = ::open(found.file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return {404, {}, kNotFound};
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return {404, {}, kNotFound};
  }
  if ((info.st_mode & S_IROTH) == 0) {
    ::close(fd);
    return {403, {}, kPrivate};
  }
  response.file_fd = fd;
  response.file_size = static_cast<std::uint64_t>(info.st_size);
  return found;
}

// Whether the request names this server as its Host: the loopback address or localhost, with
// the port it listens on. Anything else is a name the browser resolved here (DNS rebinding).
bool for_this_server(const HttpRequest& request, int port) {
  if (request.host_count != 1) return false;
  const std::string suffix = ":" + std::to_string(port);
  return request.host == "127.0.0.1" + suffix || request.host == "localhost" + suffix;
}

HttpResponse answer(const fs::path& root, int port, const HttpRequest& request) {
  HttpResponse response;
  if (!for_this_server(request, port)) {
    response.status = 421;
    response.body = "misdirected request: use http://127.0.0.1:" + std::to_string(port) + "/\n";
    return response;
  }
  Lookup found = look_up(root, request.path);
  if (found.status == 200) found = open_served(found, response);
  response.status = found.status;
  if (found.status == 200) {
    response.content_type = content_type(found.file);
  } else {
    response.body = found.text;
  }
  return response;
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

// Names that mark what must never be served: the build's pass phrase file and the header it
// is compiled from.
constexpr const char* kPassPhraseFiles[] = {"config-pass-phrase", "config_pass_phrase.h"};

// Why `root` must not be served, or empty text: somewhere in the tree (the folder itself
// included) is a build folder (CMakeCache.txt holds the pass phrase) or a pass phrase file.
// Links are not followed: one that leads outside the tree is refused when asked for.
std::string unsafe_folder(const fs::path& root) {
  auto why = [&](const fs::path& found, const std::string& what) {
    fs::path shown = found.lexically_relative(root);
    return what + " (" + (shown.empty() || shown == "." ? std::string(".") : shown.string()) + ")";
  };
  std::error_code error;
  auto check = [&](const fs::path& path) -> std::string {
    const std::string name = path.filename().string();
    if (name == "CMakeCache.txt") return why(path.parent_path(), "it holds a build folder");
    for (const char* secret : kPassPhraseFiles) {
      if (name == secret) return why(path, "it holds a pass phrase file");
    }
    return "";
  };
  fs::recursive_directory_iterator walk(root, fs::directory_options::skip_permission_denied, error);
  if (error) return "it cannot be searched: " + error.message();
  for (fs::recursive_directory_iterator end; walk != end; walk.increment(error)) {
    if (error) return "it cannot be searched: " + error.message();
    if (std::string found = check(walk->path()); !found.empty()) return found;
  }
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
  if (!fs::is_directory(options.folder, error)) return Error{"cannot serve " + options.folder + ": not a folder"};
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

  HttpServerOptions server_options;
  server_options.head_deadline = std::chrono::seconds(options.deadline);
  HttpServer server(server_options);
  if (Status listening = server.listen(options.port); !listening) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return listening;
  }
  const int port = server.port();
  std::printf("Serving %s on http://127.0.0.1:%d/\n", options.folder.c_str(), port);
  std::fflush(stdout);

  auto handler = [&root, port](const HttpRequest& request) { return answer(root, port, request); };
  auto logger = [](const HttpRequest& request, int status) {
    std::fprintf(stderr, "%s %s %d\n", loggable(request.method).c_str(), loggable(request.path).c_str(), status);
  };
  std::thread loop([&] { server.run(handler, logger); });
  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);
  // Every open connection is ended, so stopping never waits on a client.
  server.stop();
  loop.join();
  // The signals stay blocked: the process ends right after this.
  return ok_status();
}

}  // namespace fps::tool
