#pragma once
// The command line that check and simulate share: a chain of documents, each FILE taking its
// kind from its place (local, account, global) or from a --kind just before it, how they are
// opened (--plain, --pass-phrase-file), --json and --help.

#include <optional>
#include <string>
#include <vector>

#include "adconfig/reader_xml_controller.h"
#include "platform/result.h"
#include "tools/adconfig/arguments.h"
#include "tools/adconfig/commands.h"

namespace fps::tool {

struct ChainEntry {
  std::string path;
  XMLType kind;
};

struct ChainOptions {
  std::vector<ChainEntry> documents;  // in chain order
  std::optional<std::string> pass_phrase_file;
  bool plain = false;
  bool json = false;
  bool help = false;
};

// The word --kind takes for `kind`: "local", "account" or "global".
const char* kind_word(XMLType kind);

class ChainArguments {
 public:
  explicit ChainArguments(const CommonOptions& common) { options_.pass_phrase_file = common.pass_phrase_file; }

  // Takes the next argument when it is a shared option or a document: true when it did,
  // false (nothing taken) for an option of the command's own or an unknown one.
  Result<bool> take(Arguments& args);
  // The options once every argument is taken; `command` names the command in errors.
  Result<ChainOptions> finish(const std::string& command) const;

 private:
  ChainOptions options_;
  // A --kind waiting for its file (a flag and a value: GCC 12 misreads an optional enum here).
  bool kind_given_ = false;
  XMLType next_kind_ = XMLType::local;
};

// The pass phrase the documents are opened with; none with --plain.
Result<std::optional<std::string>> chain_pass_phrase(const ChainOptions& options);

}  // namespace fps::tool
