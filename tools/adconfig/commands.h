#pragma once
// The commands of adconfig. Each reads its own options from `args` (the words after the
// command's name), prints its help and succeeds when it meets --help, and reports anything
// that went wrong as one line of error text for main() to print.

#include <optional>
#include <string>

#include "platform/result.h"
#include "tools/adconfig/arguments.h"

namespace fps::tool {

// Options given before the command's name.
struct CommonOptions {
  std::optional<std::string> pass_phrase_file;
};

// encrypt [--pass-phrase-file FILE] [--output FILE] [FILE]: document text in, envelope out.
Status run_encrypt(Arguments& args, CommonOptions common);
// decrypt [--pass-phrase-file FILE] [--output FILE] [FILE]: envelope in, exact text out.
Status run_decrypt(Arguments& args, CommonOptions common);
// check [options] FILE...: what a chain of documents does to the configuration store.
Status run_check(Arguments& args, CommonOptions common);
// serve DIR [--port N]: the files of DIR over HTTP on the loopback address, until a signal.
Status run_serve(Arguments& args, CommonOptions common);
// simulate [options] FILE...: the game's mediation over a run of placement moments.
Status run_simulate(Arguments& args, CommonOptions common);
// simulate --population FILE --players N [options] (FILE... | --compare A... -- B...): a
// population of players over one chain, or two chains over the same players.
Status run_population_simulate(Arguments& args, CommonOptions common);
// Whether the simulate arguments ask for a population (--population or --compare).
bool wants_population(const Arguments& args);
// merge [--json] [--html FILE] REPORT...: the JSON reports of a run's shards as one report.
Status run_merge(Arguments& args, CommonOptions common);

// The help texts, as --help prints them.
extern const char* const kMainHelp;
extern const char* const kEncryptHelp;
extern const char* const kDecryptHelp;
extern const char* const kCheckHelp;
extern const char* const kServeHelp;
extern const char* const kSimulateHelp;
extern const char* const kPopulationHelp;
extern const char* const kMergeHelp;

}  // namespace fps::tool
