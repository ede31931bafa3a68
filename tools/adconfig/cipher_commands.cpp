// encrypt and decrypt: the document envelope, byte for byte.

#include <cstdio>

#include "adconfig/document_text.h"
#include "adconfig/string_cipher.h"
#include "tools/adconfig/commands.h"
#include "tools/adconfig/pass_phrase.h"
#include "tools/adconfig/tool_files.h"

namespace fps::tool {
namespace {

// Options shared by encrypt and decrypt, which differ only in what they do with the bytes.
struct CipherOptions {
  std::optional<std::string> pass_phrase_file;
  std::optional<std::string> input;   // standard input when absent
  std::optional<std::string> output;  // standard output when absent
  bool help = false;
};

// Serves both commands; the command's name is used only in error texts. A pass phrase file given
// here replaces the one given before the command, and a repeated option replaces its earlier
// value.
Result<CipherOptions> parse(Arguments& args, const CommonOptions& common, const std::string& command) {
  CipherOptions options;
  options.pass_phrase_file = common.pass_phrase_file;
  while (!args.done()) {
    if (args.take_option("--help") || args.take_option("-h")) {
      // Called for -h as well, so the error speaks of --help in both spellings.
      if (Status flag = args.refuse_value("--help"); !flag) return Error{flag.error()};
      options.help = true;
    } else if (args.take_option("--pass-phrase-file")) {
      Result<std::string> file = args.take_value("--pass-phrase-file");
      if (!file) return Error{file.error()};
      options.pass_phrase_file = file.value();
    } else if (args.take_option("--output") || args.take_option("-o")) {
      Result<std::string> file = args.take_value("--output");
      if (!file) return Error{file.error()};
      options.output = file.value();
    } else if (args.at_option()) {
      // Has to come before the input branches, or a mistyped option would be taken for a file
      // name. A lone "-" is no option and is treated as a file name.
      return unknown_option(args.peek(), command);
    } else if (options.input) {
      // A second file is refused, not allowed to replace the first, since one run produces one
      // output.
      return Error{command + " takes one input file; " + args.peek() + " is a second one"};
    } else {
      options.input = args.take();
    }
  }
  return options;
}

// The kind is passed on for files and standard input alike, so both sources are read under the
// same rules.
Result<std::string> read_input(const CipherOptions& options, InputKind kind) {
  return options.input ? read_file(*options.input, kind) : read_stdin(kind);
}

Status write_output(const CipherOptions& options, const std::string& bytes) {
  return options.output ? write_output_file(*options.output, bytes) : write_stdout(bytes);
}

}  // namespace

// Each step returns on failure and writing comes last, so no output is started unless the
// encryption succeeded.
Status run_encrypt(Arguments& args, CommonOptions common) {
  Result<CipherOptions> options = parse(args, common, "encrypt");
  if (!options) return Error{options.error()};
  if (options.value().help) {
    std::fputs(kEncryptHelp, stdout);
    return ok_status();
  }
  Result<std::string> pass_phrase = read_pass_phrase(options.value().pass_phrase_file);
  if (!pass_phrase) return Error{pass_phrase.error()};
  Result<std::string> text = read_input(options.value(), InputKind::document);
  if (!text) return Error{text.error()};
  Result<std::string> envelope = StringCipher::Encrypt(text.value(), pass_phrase.value());
  if (!envelope) return Error{envelope.error()};
  // One line break after the Base64 text, so the file is a proper text file; the game's
  // decoder skips it.
  return write_output(options.value(), envelope.value() + "\n");
}

// Mirrors run_encrypt(), with one difference at the end: no line break is added, because the
// output has to be the exact text that was in the envelope.
Status run_decrypt(Arguments& args, CommonOptions common) {
  Result<CipherOptions> options = parse(args, common, "decrypt");
  if (!options) return Error{options.error()};
  if (options.value().help) {
    std::fputs(kDecryptHelp, stdout);
    return ok_status();
  }
  Result<std::string> pass_phrase = read_pass_phrase(options.value().pass_phrase_file);
  if (!pass_phrase) return Error{pass_phrase.error()};
  // Read as an envelope, not as a document, since these bytes are still Base64 text.
  Result<std::string> envelope = read_input(options.value(), InputKind::envelope);
  if (!envelope) return Error{envelope.error()};
  Result<std::string> text = open_envelope(envelope.value(), pass_phrase.value());
  // The error from open_envelope() gets its source put in front; without an input file that is
  // "standard input".
  if (!text) return Error{options.value().input.value_or("standard input") + ": " + text.error()};
  return write_output(options.value(), text.value());
}

}  // namespace fps::tool
