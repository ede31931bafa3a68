#pragma once
// Whole-file input and output for the commands. Everything is binary: documents go in and
// come out byte for byte, whatever their line endings or encoding. Input is bounded: a
// document is small, and a device or an endless pipe given by mistake must not fill memory.

#include <cstddef>
#include <string>

#include "platform/result.h"

namespace fps::tool {

// The most a document (file or standard input) may hold, in bytes.
inline constexpr std::size_t kMaxInputBytes = std::size_t{8} << 20;
// How the size limit is named in errors.
inline constexpr const char* kMaxInputText = "8 MiB";

// The bytes of the regular file `path`, at most kMaxInputBytes; the error names the file and
// why ("cannot read doc.xml: No such file or directory", "doc.xml: larger than 8 MiB"). A
// folder, device or FIFO is refused without being read (or, for a FIFO, waited on).
Result<std::string> read_file(const std::string& path);
// Everything on standard input up to its end, at most kMaxInputBytes.
Result<std::string> read_stdin();
// Reads the open descriptor `fd` to its end, failing with "<name>: larger than <limit_text>"
// once more than `limit` bytes came; `name` is only used in errors.
Result<std::string> read_bounded(int fd, const std::string& name, std::size_t limit,
                                 const std::string& limit_text);
// Replaces `path` with `bytes` through a temporary file beside it and a rename, so a reader
// (or an interrupted build) never sees half a document.
Status write_file_atomically(const std::string& path, const std::string& bytes);
// Writes `bytes` to standard output and flushes; fails when the output is closed or full.
Status write_stdout(const std::string& bytes);

}  // namespace fps::tool
