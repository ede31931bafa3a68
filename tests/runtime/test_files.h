#pragma once
// Helpers for the tests of the file-backed services: whole-file reads and writes that
// bypass the code under test, a child process that a test kills on purpose, and one that
// runs without the superuser's rights.

#include <cerrno>
#include <csignal>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fps::testing {

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Kills its child with SIGKILL (if still running) and reaps it, whatever the test does.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  ~Child() { kill_and_wait(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // The wait status, or -1 when it was already reaped.
  int kill_and_wait() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_;
};

// Reads one int the child reported through a pipe; false at its end.
inline bool read_report(int fd, int& value) {
  char* out = reinterpret_cast<char*>(&value);
  std::size_t got = 0;
  while (got < sizeof value) {
    const ssize_t n = ::read(fd, out + got, sizeof value - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// What a child of kill_after_reports() reported and how it ended.
struct KilledChild {
  bool started = false;  // false: no pipe or no child could be made
  int status = -1;       // the wait status
  std::vector<int> reported;
};

// Runs `work` in a child process that hands each finished step to `report` (through a pipe),
// and kills it with SIGKILL once `reports` steps came in and `delay_us` microseconds more
// passed. The child never returns into the test framework: it ends with status 2 when a report
// could not be sent and 0 when `work` returns. The reports sent before the kill are all read.
inline KilledChild kill_after_reports(std::size_t reports, useconds_t delay_us,
                                      const std::function<void(const std::function<void(int)>& report)>& work) {
  KilledChild result;
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return result;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    return result;
  }
  if (pid == 0) {
    ::close(pipe_fds[0]);
    work([fd = pipe_fds[1]](int step) {
      if (::write(fd, &step, sizeof step) != static_cast<ssize_t>(sizeof step)) ::_exit(2);
    });
    ::_exit(0);
  }
  result.started = true;
  Child child(pid);
  ::close(pipe_fds[1]);
  int value = 0;
  while (result.reported.size() < reports && read_report(pipe_fds[0], value)) result.reported.push_back(value);
  if (delay_us > 0) ::usleep(delay_us);
  result.status = child.kill_and_wait();
  while (read_report(pipe_fds[0], value)) result.reported.push_back(value);  // sent before it died
  ::close(pipe_fds[0]);
  return result;
}

// Runs `scenario` in a child process as an ordinary user and returns the text it
// returned. Permission bits bind an ordinary user but not the superuser, so a test that
// makes a file or folder read-only does it inside `scenario`. Run as the superuser, the
// child first gives `folder` and everything in it to the user "nobody" and becomes that
// user; the folders above `folder` are made passable (not readable) for others. A child
// that fails, or whose scenario throws, returns a text saying so instead.
inline std::string run_unprivileged(const std::string& folder, const std::function<std::string()>& scenario) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    ::close(fds[0]);
    if (::geteuid() == 0) {
      constexpr uid_t kNobody = 65534;
      std::error_code ec;
      bool handed_over = ::chown(folder.c_str(), kNobody, kNobody) == 0;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
        handed_over = handed_over && ::lchown(entry.path().c_str(), kNobody, kNobody) == 0;
      }
      for (auto above = std::filesystem::path(folder).parent_path(); above.has_relative_path();
           above = above.parent_path()) {
        std::filesystem::permissions(above, std::filesystem::perms::others_exec, std::filesystem::perm_options::add,
                                     ec);
      }
      if (!handed_over || ::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
        ::_exit(3);
      }
    }
    std::string report;
    try {
      report = scenario();
    } catch (const std::exception& e) {
      report = std::string("the scenario threw: ") + e.what();
    }
    std::size_t done = 0;
    while (done < report.size()) {
      const ssize_t n = ::write(fds[1], report.data() + done, report.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) ::_exit(2);
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string report;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    report.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return "the child failed with status " + std::to_string(status) + " after: " + report;
  }
  return report;
}

}  // namespace fps::testing
