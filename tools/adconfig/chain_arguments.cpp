/*
 * Turns the shared part of a command line into ChainOptions. The command offers each argument to
 * take() in a loop and handles an option itself when that returns false; finish() then checks what
 * only the end of the line can show. A --kind waits in kind_given_ and next_kind_ until the next
 * file uses it up.
 */
#include "tools/adconfig/chain_arguments.h"

#include "tools/adconfig/pass_phrase.h"

namespace fps::tool {
namespace {

// The kind a document gets from its place in the chain: local, account, global.
constexpr XMLType kChainKinds[] = {XMLType::local, XMLType::Acount, XMLType::Global};

Result<XMLType> parse_kind(const std::string& word) {
  for (XMLType kind : kChainKinds) {
    if (word == kind_word(kind)) return kind;
  }
  return Error{"--kind takes local, account or global, not " + word};
}

// For the flag `name` just taken: sets `on`; fails on "--name=value".
Result<bool> set_flag(Arguments& args, const std::string& name, bool& on) {
  if (Status flag = args.refuse_value(name); !flag) return Error{flag.error()};
  on = true;
  return true;
}

}  // namespace

// The words here are also what parse_kind() compares against, so the accepted and the printed
// names cannot drift apart.
const char* kind_word(XMLType kind) {
  switch (kind) {
    case XMLType::local: return "local";
    case XMLType::Acount: return "account";
    case XMLType::Global: return "global";
  }
  return "local";
}

Result<bool> ChainArguments::take(Arguments& args) {
  if (args.take_option("--help") || args.take_option("-h")) return set_flag(args, "--help", options_.help);
  if (args.take_option("--plain")) return set_flag(args, "--plain", options_.plain);
  if (args.take_option("--json")) return set_flag(args, "--json", options_.json);
  if (args.take_option("--kind")) {
    Result<std::string> word = args.take_value("--kind");
    if (!word) return Error{word.error()};
    Result<XMLType> kind = parse_kind(word.value());
    if (!kind) return Error{kind.error()};
    next_kind_ = kind.value();
    kind_given_ = true;
    return true;
  }
  if (args.take_option("--pass-phrase-file")) {
    Result<std::string> file = args.take_value("--pass-phrase-file");
    if (!file) return Error{file.error()};
    options_.pass_phrase_file = file.value();
    return true;
  }
  // Shared options have been tried by now, so what still looks like an option belongs to the
  // command. A lone "-" is not an option and goes on as a document path.
  if (args.at_option()) return false;
  std::string path = args.take();
  const std::size_t place = options_.documents.size();
  // The place counts files that had a --kind too: in "--kind global a b", b stands second and
  // becomes account. A fourth file has no place in the table and must bring its own kind.
  if (!kind_given_ && place >= std::size(kChainKinds)) {
    return Error{path + " is document number " + std::to_string(place + 1) +
                 " of the chain: give its kind with --kind before it"};
  }
  options_.documents.push_back({path, kind_given_ ? next_kind_ : kChainKinds[place]});
  kind_given_ = false;
  return true;
}

Result<ChainOptions> ChainArguments::finish(const std::string& command) const {
  // Help comes first, so that --help works without any document.
  if (options_.help) return options_;
  if (kind_given_) return Error{"--kind must stand before the file it applies to"};
  if (options_.documents.empty()) {
    return Error{command + " needs at least one document (see: adconfig " + command + " --help)"};
  }
  return options_;
}

Result<std::optional<std::string>> chain_pass_phrase(const ChainOptions& options) {
  if (options.plain) return std::optional<std::string>();
  Result<std::string> read = read_pass_phrase(options.pass_phrase_file);
  if (!read) return Error{read.error()};
  return std::optional<std::string>(read.value());
}

}  // namespace fps::tool
