#pragma once
// The publisher's tool, run as users run it: the real build/bin/adconfig in a child process
// with a controlled environment, its standard input fed and its output and exit status read;
// and what the tests of each command share (sample documents, one-line failures, reports).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "adconfig/string_cipher.h"
#include "runtime/testing_programs.h"

namespace fps::adconfig_test {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Env = std::map<std::string, std::string>;

inline const std::string kTool = std::string(FPS_BIN_DIR) + "/adconfig";
inline const std::string kSamples = std::string(FPS_SOURCE_DIR) + "/assets/config";
inline const std::string kBuildDir = fs::path(FPS_BIN_DIR).parent_path().string();
inline constexpr const char* kPass = "Te5t-Pa55_phr4z";  // 15 printable characters, like the game's
inline constexpr const char* kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct ToolRun {
  int exit_code = -1;  // -1: did not exit normally
  std::string out;
  std::string err;
};

// The environment of a child: only what a test gives, plus the temporary folder setting so
// the tool's scratch folders land where this test's do.
inline std::vector<std::string> environment(const Env& env) {
  std::vector<std::string> entries;
  const char* tmp = std::getenv("TMPDIR");
  if (tmp != nullptr && env.count("TMPDIR") == 0) entries.push_back(std::string("TMPDIR=") + tmp);
  for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
  return entries;
}

// A child process with pipes on its standard streams.
class Child {
 public:
  Child(const std::vector<std::string>& args, const Env& env) {
    ::signal(SIGPIPE, SIG_IGN);  // a child that stops reading must not kill the test
    int in[2], out[2], err[2];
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
    argv_text = program_argv(std::move(argv_text));
    std::vector<char*> argv;
    for (std::string& arg : argv_text) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text = environment(env);
    std::vector<char*> envp;
    for (std::string& entry : env_text) envp.push_back(entry.data());
    envp.push_back(nullptr);
    int spawned = ::posix_spawn(&pid_, argv_text.front().c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << "cannot start " << kTool;
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
    ::fcntl(in_, F_SETFL, O_NONBLOCK);
    if (spawned != 0) pid_ = -1;
  }
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {in_, out_, err_}) {
      if (fd >= 0) ::close(fd);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }

  // Feeds `input` and reads both outputs to their end, then reaps the child.
  ToolRun finish(const std::string& input) {
    std::size_t fed = 0;
    if (input.empty()) close_fd(in_);
    while (out_ >= 0 || err_ >= 0) {
      std::vector<pollfd> fds;
      if (in_ >= 0) fds.push_back({in_, POLLOUT, 0});
      if (out_ >= 0) fds.push_back({out_, POLLIN, 0});
      if (err_ >= 0) fds.push_back({err_, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
      for (const pollfd& p : fds) {
        if (p.revents == 0) continue;
        if (p.fd == in_) {
          ssize_t put = ::write(in_, input.data() + fed, input.size() - fed);
          if (put > 0) fed += static_cast<std::size_t>(put);
          if (put < 0 || fed == input.size()) close_fd(in_);
        } else {
          read_some(p.fd == out_ ? out_ : err_, p.fd == out_ ? result_.out : result_.err);
        }
      }
    }
    close_fd(in_);
    reap();
    return result_;
  }

  // Reads standard output until a whole line is there (or the output ends); empty when none
  // came. A guard against a hung child, not a measure of speed.
  std::string read_line() {
    for (int waited_ms = 0; waited_ms < 20000 && out_ >= 0;) {
      std::size_t end = result_.out.find('\n');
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
    return finish("");
  }

 private:
  static void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  static void read_some(int& fd, std::string& into) {
    char buffer[65536];
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      into.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      close_fd(fd);
    }
  }
  void reap() {
    if (pid_ <= 0) return;
    int status = 0;
    if (::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status)) result_.exit_code = WEXITSTATUS(status);
    pid_ = -1;
  }

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  ToolRun result_;
};

inline ToolRun run_tool(const std::vector<std::string>& args, const Env& env = {}, const std::string& input = "") {
  Child child(args, env);
  return child.finish(input);
}

inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

inline std::string sample(const std::string& name) { return kSamples + "/" + name; }

// The value of `attribute` on the sample's ADDIDs element.
inline std::string sample_attribute(const std::string& name, const char* attribute) {
  pugi::xml_document document;
  EXPECT_TRUE(document.load_file(sample(name).c_str())) << name;
  return document.document_element().child("ADDIDs").attribute(attribute).value();
}

// Expects the failure the tool promises: exit 1, nothing on stdout, one line on stderr.
inline void expect_one_line_failure(const ToolRun& run, const std::string& what) {
  EXPECT_EQ(run.exit_code, 1) << what;
  EXPECT_EQ(run.out, "") << what;
  ASSERT_FALSE(run.err.empty()) << what;
  EXPECT_EQ(run.err.rfind("adconfig: ", 0), 0u) << what << ": " << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << what << ": " << run.err;
}

// Each order list of an "adorder" array as its order string, e.g. {0: "admob,fb"}.
inline std::map<int, std::string> order_strings(const Json& rows) {
  std::map<int, std::string> lists;
  std::map<int, int> next_position;
  for (const Json& row : rows) {
    int order = row.at(0).get<int>();
    EXPECT_EQ(row.at(2).get<int>(), next_position[order]++) << row.dump();
    std::string& list = lists[order];
    list += (next_position[order] == 1 ? "" : ",") + row.at(1).get<std::string>();
  }
  return lists;
}

inline Json parse_json(const std::string& text) {
  Json parsed = Json::parse(text, nullptr, false);
  EXPECT_FALSE(parsed.is_discarded()) << "not JSON:\n" << text;
  return parsed;
}

// In a check report's order table, what follows the row that starts with `start` (order
// number and quoted keyword) after its column padding: the position and any remark.
inline std::string order_row(const std::string& report, const std::string& start) {
  std::size_t at = report.find("\n  " + start + " ");
  if (at == std::string::npos) return "(no such row)";
  std::size_t from = report.find_first_not_of(' ', at + 3 + start.size());
  return report.substr(from, report.find('\n', from) - from);
}

// A document with one ADDIDs element holding these attributes.
inline std::string document(const std::map<std::string, std::string>& attributes) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Config>\n  <ADDIDs";
  for (const auto& [name, value] : attributes) xml += " " + name + "=\"" + value + "\"";
  return xml + " />\n</Config>\n";
}

// An envelope that the wrong pass phrase `wrong` cannot open. A wrong pass phrase slips past
// the padding check about once in 255 tries; such an envelope is drawn again, so the test
// does not depend on luck.
inline std::string envelope_refusing(const std::string& text, const std::string& right, const std::string& wrong) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    Result<std::string> envelope = StringCipher::Encrypt(text, right);
    EXPECT_TRUE(envelope.ok());
    if (envelope.ok() && !StringCipher::Decrypt(envelope.value(), wrong).ok()) return envelope.value();
  }
  ADD_FAILURE() << "no envelope the wrong pass phrase refuses";
  return "";
}

}  // namespace fps::adconfig_test
