#pragma once
// Whole-file input and output for the commands. Everything is binary: documents go in and
// come out byte for byte, whatever their line endings or encoding.

#include <string>

#include "platform/result.h"

namespace fps::tool {

// The bytes of `path`; the error names the file and why ("cannot read doc.xml: No such file
// or directory").
Result<std::string> read_file(const std::string& path);
// Everything on standard input up to its end.
Result<std::string> read_stdin();
// Replaces `path` with `bytes` through a temporary file beside it and a rename, so a reader
// (or an interrupted build) never sees half a document.
Status write_file_atomically(const std::string& path, const std::string& bytes);
// Writes `bytes` to standard output and flushes; fails when the output is closed or full.
Status write_stdout(const std::string& bytes);

}  // namespace fps::tool
