#include "runtime/disk_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "runtime/log_capture.h"
#include "runtime/testing.h"
#include "tests/runtime/test_files.h"

namespace fps {
namespace {

namespace fs = std::filesystem;

using TempDir = TempFolder;
using testing::read_file;
using testing::write_file;

Bytes to_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Every path under `root`, relative to it, folders included.
std::set<std::string> tree(const std::string& root) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(root, ec)) {
    names.insert(fs::relative(entry.path(), root, ec).string());
  }
  return names;
}

class DiskFilesTest : public ::testing::Test {
 protected:
  TempDir dir_;
  ScopedLogCapture capture_;
  LogCapture& log_ = capture_.log();
  std::string assets_ = dir_.path() + "/assets";
  std::string data_ = dir_.path() + "/data";
};

TEST_F(DiskFilesTest, FoldersAreKeptWithoutTrailingSlashes) {
  struct Case {
    std::string assets;      // as given
    std::string kept;        // as kept
    std::string persistent;  // as given; always kept as data_
  };
  const std::vector<Case> cases = {
      {"/a/StreamingAssets", "/a/StreamingAssets", data_},
      {"/a/StreamingAssets/", "/a/StreamingAssets", data_ + "/"},
      {"/a/StreamingAssets///", "/a/StreamingAssets", data_ + "///"},
      {"relative/assets/", "relative/assets", data_},
      {"/", "/", data_ + "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assets);
    const DiskFiles files(c.assets, c.persistent);
    EXPECT_EQ(files.streaming_assets_path(), c.kept);
    EXPECT_EQ(files.persistent_data_path(), data_);
  }
  EXPECT_FALSE(fs::exists("relative"));  // the assets folder is only read, never made
}

TEST_F(DiskFilesTest, CreatesTheMissingPersistentFolder) {
  const std::string nested = dir_.path() + "/a/b/persistent";
  DiskFiles files(assets_, nested + "/");
  EXPECT_TRUE(fs::is_directory(nested));
  EXPECT_FALSE(fs::exists(assets_));
  EXPECT_TRUE(files.write_all_bytes(nested + "/x.png", to_bytes("png")).ok());
  EXPECT_TRUE(log_.lines().empty());
}

TEST_F(DiskFilesTest, APersistentFolderThatCannotBeMadeIsLoggedAndWritesFail) {
  write_file(dir_.path() + "/blocker", "a file");
  const std::string folder = dir_.path() + "/blocker/data";
  DiskFiles files(assets_, folder);
  ASSERT_EQ(log_.lines().size(), 1u);
  EXPECT_NE(log_.lines()[0].find("\"" + folder + "\""), std::string::npos) << log_.lines()[0];
  const Status written = files.write_all_bytes(folder + "/x.png", to_bytes("png"));
  EXPECT_FALSE(written.ok());
  EXPECT_NE(written.error().find(std::strerror(ENOTDIR)), std::string::npos) << written.error();
}

TEST_F(DiskFilesTest, ExistsIsTrueForFilesOnly) {
  DiskFiles files(assets_, data_);
  write_file(data_ + "/file", "x");
  write_file(data_ + "/empty", "");
  fs::create_directories(data_ + "/folder");
  fs::create_symlink(data_ + "/file", data_ + "/link");
  fs::create_symlink(data_ + "/gone", data_ + "/dangling");
  const std::vector<std::pair<std::string, bool>> cases = {
      {"file", true}, {"empty", true}, {"link", true}, {"missing", false}, {"folder", false}, {"dangling", false},
  };
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(files.exists(data_ + "/" + name), expected);
  }
}

TEST_F(DiskFilesTest, ReadsBackEveryByte) {
  DiskFiles files(assets_, data_);
  std::string all(256, '\0');
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<char>(i);
  const std::vector<std::string> contents = {"", all, std::string(3 * 65536 + 7, 'z')};
  for (const std::string& content : contents) {
    SCOPED_TRACE(content.size());
    write_file(data_ + "/f.bin", content);
    const Result<Bytes> read = files.read_all_bytes(data_ + "/f.bin");
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_TRUE(read.value() == to_bytes(content));
  }
}

TEST_F(DiskFilesTest, ReadsTextAsStoredWithoutAByteOrderMark) {
  DiskFiles files(assets_, data_);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "plain"},       {"\xEF\xBB\xBF<Data/>", "<Data/>"},
      {"\xEF\xBB\xBF", ""},     {"", ""},
      {"a\r\nb\n", "a\r\nb\n"}, {"mid\xEF\xBB\xBFmark", "mid\xEF\xBB\xBFmark"},
      {"\xEF\xBB", "\xEF\xBB"}, {std::string("nul\0inside", 10), std::string("nul\0inside", 10)},
  };
  for (const auto& [stored, expected] : cases) {
    SCOPED_TRACE(stored);
    write_file(assets_ + ".txt", stored);
    const Result<std::string> text = files.read_all_text(assets_ + ".txt");
    ASSERT_TRUE(text.ok()) << text.error();
    EXPECT_EQ(text.value(), expected);
  }
}

TEST_F(DiskFilesTest, ReadErrorsNameThePathAndTheReason) {
  DiskFiles files(assets_, data_);
  write_file(data_ + "/file", "x");
  fs::create_directories(data_ + "/folder");
  const std::vector<std::pair<std::string, int>> cases = {
      {data_ + "/missing", ENOENT},
      {data_ + "/folder", EISDIR},
      {data_ + "/file/inside", ENOTDIR},
  };
  for (const auto& [path, error] : cases) {
    SCOPED_TRACE(path);
    const Result<Bytes> bytes = files.read_all_bytes(path);
    const Result<std::string> text = files.read_all_text(path);
    ASSERT_FALSE(bytes.ok());
    ASSERT_FALSE(text.ok());
    for (const std::string& message : {bytes.error(), text.error()}) {
      EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << message;
      EXPECT_NE(message.find(std::strerror(error)), std::string::npos) << message;
    }
  }
}

// A pipe would block the frame until a writer comes, a device may never end: only regular
// files are read, up to a bound.
TEST_F(DiskFilesTest, OnlyRegularFilesAreReadAndNoMoreThanTheBound) {
  DiskFiles files(assets_, data_);
  const std::string pipe = data_ + "/pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string& path : {pipe, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    const Result<Bytes> bytes = files.read_all_bytes(path);
    ASSERT_FALSE(bytes.ok());
    EXPECT_EQ(bytes.error(), "cannot read \"" + path + "\": not a regular file");
    EXPECT_FALSE(files.read_all_text(path).ok());
  }

  write_file(data_ + "/ten", "0123456789");
  struct Case {
    std::string path;
    std::size_t bound;
    FileRead::Problem problem;
  } cases[] = {
      {data_ + "/ten", 10, FileRead::Problem::None},
      {data_ + "/ten", 9, FileRead::Problem::TooLarge},
      {"/proc/self/status", 1 << 20, FileRead::Problem::None},  // no length: read to its end
      {"/proc/self/status", 16, FileRead::Problem::TooLarge},
      {pipe, 10, FileRead::Problem::NotRegular},
      {data_, 10, FileRead::Problem::Folder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " within " + std::to_string(c.bound));
    const FileRead read = read_regular_file(c.path, c.bound);
    EXPECT_EQ(read.problem, c.problem);
    if (c.problem == FileRead::Problem::None) {
      EXPECT_FALSE(read.bytes.empty());
      EXPECT_LE(read.bytes.size(), c.bound);
    }
  }
}

TEST_F(DiskFilesTest, DeletingRemovesAFileAndAMissingOneCountsAsRemoved) {
  DiskFiles files(assets_, data_);
  write_file(data_ + "/cached.png", "not a picture");
  EXPECT_TRUE(files.delete_file(data_ + "/cached.png").ok());
  EXPECT_FALSE(fs::exists(data_ + "/cached.png"));
  EXPECT_TRUE(files.delete_file(data_ + "/cached.png").ok());
  fs::create_directories(data_ + "/folder");
  const Status folder = files.delete_file(data_ + "/folder");
  ASSERT_FALSE(folder.ok());
  EXPECT_NE(folder.error().find("cannot delete \"" + data_ + "/folder\": "), std::string::npos) << folder.error();
  EXPECT_TRUE(fs::is_directory(data_ + "/folder"));
}

// Successive writes to one name: each read gives exactly the last content (a shorter
// one leaves no tail of the longer one before it), and only the target is in the folder.
TEST_F(DiskFilesTest, AWriteReplacesTheWholeFile) {
  DiskFiles files(assets_, data_);
  const std::string target = data_ + "/com.example.game#icon.png";
  const std::vector<std::string> versions = {"first version, rather long", "short", "", std::string(300000, 'q'),
                                             "end"};
  for (const std::string& version : versions) {
    SCOPED_TRACE(version.size());
    const Status written = files.write_all_bytes(target, to_bytes(version));
    ASSERT_TRUE(written.ok()) << written.error();
    EXPECT_TRUE(read_file(target) == version);
    EXPECT_EQ(tree(data_), std::set<std::string>{"com.example.game#icon.png"});
  }
}

// Whether a file can be created in `folder` (permission bits do not stop the superuser).
bool can_create_in(const std::string& folder) {
  const std::string probe = folder + "/probe";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

TEST_F(DiskFilesTest, AFailedWriteLeavesNothingBehind) {
  struct Case {
    const char* name;
    std::function<std::string(const std::string& root)> prepare;  // returns the target
    int error;
  };
  const std::vector<Case> cases = {
      {"missing folder", [](const std::string& root) { return root + "/missing/f.png"; }, ENOENT},
      {"folder is a file",
       [](const std::string& root) {
         write_file(root + "/plain", "x");
         return root + "/plain/f.png";
       },
       ENOTDIR},
      // Fails only at the rename, after the temporary file was written in full.
      {"target is a folder",
       [](const std::string& root) {
         fs::create_directories(root + "/f.png");
         write_file(root + "/f.png/inside", "x");
         return root + "/f.png";
       },
       EISDIR},
      {"read-only folder",
       [](const std::string& root) {
         fs::create_directories(root + "/locked");
         fs::permissions(root + "/locked", fs::perms::owner_read | fs::perms::owner_exec);
         return root + "/locked/f.png";
       },
       EACCES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string root = dir_.path() + "/" + c.name;
    DiskFiles files(assets_, root);
    const std::string target = c.prepare(root);
    if (c.error == EACCES && can_create_in(root + "/locked")) {
      continue;  // running as the superuser: permissions cannot make a folder read-only
    }
    const std::set<std::string> before = tree(root);
    const Status written = files.write_all_bytes(target, to_bytes(std::string(100000, 'n')));
    ASSERT_FALSE(written.ok());
    EXPECT_NE(written.error().find("\"" + target + "\""), std::string::npos) << written.error();
    EXPECT_NE(written.error().find(std::strerror(c.error)), std::string::npos) << written.error();
    EXPECT_EQ(tree(root), before);
    EXPECT_FALSE(fs::is_regular_file(target));
  }
}

// A name is passed to the system as a C string, which ends at the first NUL: such a name
// would silently write, read or find a shorter name. It is refused instead.
TEST_F(DiskFilesTest, ANameWithANulCharacterIsRefused) {
  DiskFiles files(assets_, data_);
  write_file(data_ + "/icon", "existing file under the shortened name");
  const std::string nul_name = data_ + "/icon" + std::string(1, '\0') + ".png";
  const std::set<std::string> before = tree(data_);

  const Status written = files.write_all_bytes(nul_name, to_bytes("new bytes"));
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error(), "cannot write \"" + data_ + "/icon\\0.png\": the name contains a NUL character");
  EXPECT_EQ(read_file(data_ + "/icon"), "existing file under the shortened name");
  EXPECT_EQ(tree(data_), before);

  const Result<Bytes> bytes = files.read_all_bytes(nul_name);
  const Result<std::string> text = files.read_all_text(nul_name);
  ASSERT_FALSE(bytes.ok());
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(bytes.error(), "cannot read \"" + data_ + "/icon\\0.png\": the name contains a NUL character");
  EXPECT_EQ(text.error(), bytes.error());
  EXPECT_FALSE(files.exists(nul_name));
}

// Version k of a large file: its own length, its number in the first four bytes and a
// pattern of its own after them, so any mix or cut of two versions is detected.
Bytes version_bytes(int k) {
  Bytes bytes(2 * 1024 * 1024 + static_cast<std::size_t>(k % 7) * 65537);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(i * 131 + static_cast<std::size_t>(k) * 17);
  }
  for (std::size_t i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(k >> (8 * i));
  return bytes;
}

// The version the bytes are a complete copy of, if any.
std::optional<int> complete_version(const std::string& bytes) {
  if (bytes.size() < 4) return std::nullopt;
  int k = 0;
  for (std::size_t i = 0; i < 4; ++i) k |= static_cast<int>(static_cast<std::uint8_t>(bytes[i])) << (8 * i);
  if (k < 0 || k > 1000000) return std::nullopt;
  const Bytes expected = version_bytes(k);
  if (bytes.size() != expected.size() || std::memcmp(bytes.data(), expected.data(), bytes.size()) != 0) {
    return std::nullopt;
  }
  return k;
}

TEST_F(DiskFilesTest, AKilledWriterNeverLeavesAPartialFile) {
  const std::string target = data_ + "/com.example.game%fulladd.png";
  int next_version = 0;
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    // Each round kills a little later into the next write (creating, writing, syncing or
    // renaming); the outcome must be the same whichever step it hits.
    const testing::KilledChild run = testing::kill_after_reports(
        3, static_cast<useconds_t>(round * 250), [&](const std::function<void(int)>& report) {
          // The child: overwrites the target with one version after another, reporting each
          // completed write. The next version is made before the report, so the kill lands
          // inside a write.
          DiskFiles files(assets_, data_);
          Bytes bytes = version_bytes(next_version);
          for (int k = next_version; k < next_version + 100000; ++k) {
            if (!files.write_all_bytes(target, bytes).ok()) ::_exit(3);
            bytes = version_bytes(k + 1);
            report(k);
          }
        });
    ASSERT_TRUE(run.started);
    const std::vector<int>& reported = run.reported;
    ASSERT_TRUE(WIFSIGNALED(run.status)) << "the child ended on its own with status " << run.status;
    ASSERT_GE(reported.size(), 3u);

    // The last reported version, or the one that was being renamed when the kill came.
    const std::optional<int> found = complete_version(read_file(target));
    ASSERT_TRUE(found.has_value()) << "the target is not a complete version";
    EXPECT_GE(*found, reported.back());
    EXPECT_LE(*found, reported.back() + 1);
    next_version = reported.back() + 2;
    // Apart from the target, at most the killed write's hidden temporary file remains.
    for (const std::string& name : tree(data_)) {
      if (name == "com.example.game%fulladd.png") continue;
      EXPECT_EQ(name.rfind(".com.example.game%fulladd.png.", 0), 0u) << name;
    }
  }
}

}  // namespace
}  // namespace fps
