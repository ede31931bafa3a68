#pragma once
// Whole-file input and output for the commands. Everything is binary: documents go in and
// come out byte for byte, whatever their line endings or encoding. Input is bounded by the
// limits every reader of documents shares (adconfig/document_text.h), so the tool takes what
// the game takes, and a device or an endless pipe given by mistake cannot fill memory.

#include <cstddef>
#include <string>

#include "platform/result.h"

namespace fps::tool {

// What an input is, for its size limit.
enum class InputKind {
  document,  // XML: at most kMaxDocumentBytes
  envelope,  // an encrypted document: at most kMaxEnvelopeBytes, the envelope of the largest document
};

// The bytes of the regular file `path`, within the limit of `kind`; the error names the file
// and why ("cannot read doc.xml: No such file or directory", "doc.xml: larger than 8 MiB"). A
// folder, device or FIFO is refused without being read (or, for a FIFO, waited on).
Result<std::string> read_file(const std::string& path, InputKind kind);
// Everything on standard input up to its end, within the limit of `kind`.
Result<std::string> read_stdin(InputKind kind);
// Reads the open descriptor `fd` to its end, failing with "<name>: larger than <limit_text>"
// once more than `limit` bytes came; `name` is only used in errors.
Result<std::string> read_bounded(int fd, const std::string& name, std::size_t limit, const std::string& limit_text);
// Writes `bytes` to `path`. A regular file (or a new one) is replaced through a temporary file
// beside it and a rename, so a reader (or an interrupted build) never sees half a document; a
// replaced file keeps its mode (and, where allowed, its owner), a new one gets 0666 less the
// umask. Anything else that exists there (a FIFO, a terminal, /dev/null) is written into as it
// is, never replaced. A symbolic link is refused: replacing it would lose the link, and
// following it would write wherever it leads.
Status write_output_file(const std::string& path, const std::string& bytes);
// Writes `bytes` to standard output and flushes; fails when the output is closed or full.
Status write_stdout(const std::string& bytes);

}  // namespace fps::tool
