// simulate --population and merge: the publisher's what-if over a population of players
// (tools/adconfig/population_run.h), its report, and the merge of a run's shards.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <thread>

#include "tools/adconfig/chain_arguments.h"
#include "tools/adconfig/commands.h"
#include "tools/adconfig/population_page.h"
#include "tools/adconfig/population_report.h"
#include "tools/adconfig/simulation_documents.h"
#include "tools/adconfig/tool_files.h"

namespace fps::tool {
namespace {

using Json = nlohmann::ordered_json;

// Upper limits for the options of the same names; --days and --threads are cast to int after the
// check, which these limits keep within range.
constexpr std::uint64_t kMostPlayers = 1'000'000'000'000ull;
constexpr int kMostDays = 3650;
constexpr int kMostThreads = 1024;

// What the command line asked for, before any file is read. A player count of 0 stands for "not
// given", which works because --players itself accepts nothing below 1. `compare` means something
// only when `comparing` is set.
struct PopulationOptions {
  std::string population_file;
  std::uint64_t players = 0;
  int days = 1;
  int threads = 0;  // 0: the cores
  std::uint64_t seed = 1;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> shard;
  RuntimePlatform platform = RuntimePlatform::Android;
  bool house_ad_cached = false;
  std::optional<std::string> html_file;
  bool comparing = false;
  ChainOptions chain;
  ChainOptions compare;
};

// Accepts the text only if strtoull consumed all of it and the value lies in [low, high]. strtoull
// would take a leading minus and wrap the value round, hence the look at the first character.
Result<std::uint64_t> whole_number(const std::string& text, const std::string& option, std::uint64_t low,
                                   std::uint64_t high) {
  char* end = nullptr;
  // strtoull reports overflow through errno and never clears it. The returned value alone cannot
  // tell, since --seed allows the very maximum that overflow returns.
  errno = 0;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || text.front() == '-' || value < low || value > high) {
    return Error{option + " needs a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                 ", not \"" + text + "\""};
  }
  return std::uint64_t{value};
}

Result<std::uint64_t> take_number(Arguments& args, const std::string& option, std::uint64_t low, std::uint64_t high) {
  Result<std::string> text = args.take_value(option);
  if (!text) return Error{text.error()};
  return whole_number(text.value(), option, low, high);
}

// Splits at the first slash and reads M before K, because M is K's upper limit: "2/4" gives the
// pair (2, 4), "5/4" fails on K, and "1/2/3" fails because "2/3" is not a whole number. K counts
// from 1.
Result<std::pair<std::uint64_t, std::uint64_t>> read_shard(const std::string& text) {
  const auto slash = text.find('/');
  if (slash == std::string::npos) return Error{"--shard takes K/M (shard K of M), not \"" + text + "\""};
  Result<std::uint64_t> m = whole_number(text.substr(slash + 1), "--shard M", 1, 1000000);
  if (!m) return Error{m.error()};
  Result<std::uint64_t> k = whole_number(text.substr(0, slash), "--shard K", 1, m.value());
  if (!k) return Error{k.error()};
  return std::make_pair(k.value(), m.value());
}

// Takes the options a population run shares with merge's output: --json, --html.
Result<bool> take_html(Arguments& args, std::optional<std::string>& html_file) {
  // False means that the next argument is something else and the caller should go on trying; an
  // error means that --html was there but its value was not usable.
  if (!args.take_option("--html")) return false;
  Result<std::string> file = args.take_value("--html");
  if (!file) return Error{file.error()};
  html_file = file.value();
  return true;
}

// Sorts the arguments between two chain parsers and the options of the run. Each argument is
// offered to the current chain first, then to --html, then to the list below, and what nobody
// takes is an error. Options of the run may stand on either side of the separator, since both
// sides write to the same `options`; a repeated one overwrites the earlier value.
Result<PopulationOptions> parse(Arguments& args, const CommonOptions& common) {
  PopulationOptions options;
  ChainArguments first(common);
  ChainArguments second(common);
  bool after_split = false;
  while (!args.done()) {
    // The separator counts only after --compare and only once; in any other place it is passed to
    // the chain parser like any argument.
    if (options.comparing && !after_split && args.take_separator()) {
      after_split = true;
      continue;
    }
    Result<bool> taken = (after_split ? second : first).take(args);
    if (!taken) return Error{taken.error()};
    if (taken.value()) continue;
    Result<bool> html = take_html(args, options.html_file);
    if (!html) return Error{html.error()};
    if (html.value()) continue;
    if (args.take_option("--population")) {
      Result<std::string> file = args.take_value("--population");
      if (!file) return Error{file.error()};
      options.population_file = file.value();
    } else if (args.take_option("--players")) {
      Result<std::uint64_t> n = take_number(args, "--players", 1, kMostPlayers);
      if (!n) return Error{n.error()};
      options.players = n.value();
    } else if (args.take_option("--days")) {
      Result<std::uint64_t> n = take_number(args, "--days", 1, kMostDays);
      if (!n) return Error{n.error()};
      options.days = static_cast<int>(n.value());
    } else if (args.take_option("--threads")) {
      Result<std::uint64_t> n = take_number(args, "--threads", 1, kMostThreads);
      if (!n) return Error{n.error()};
      options.threads = static_cast<int>(n.value());
    } else if (args.take_option("--seed")) {
      Result<std::uint64_t> n = take_number(args, "--seed", 0, UINT64_MAX);
      if (!n) return Error{n.error()};
      options.seed = n.value();
    } else if (args.take_option("--shard")) {
      Result<std::string> text = args.take_value("--shard");
      if (!text) return Error{text.error()};
      Result<std::pair<std::uint64_t, std::uint64_t>> shard = read_shard(text.value());
      if (!shard) return Error{shard.error()};
      options.shard = shard.value();
    } else if (args.take_option("--platform")) {
      Result<std::string> word = args.take_value("--platform");
      if (!word) return Error{word.error()};
      if (word.value() != "android" && word.value() != "ios") return Error{"--platform takes android or ios here"};
      options.platform = word.value() == "ios" ? RuntimePlatform::IPhonePlayer : RuntimePlatform::Android;
    } else if (args.take_option("--house-ad")) {
      Result<std::string> word = args.take_value("--house-ad");
      if (!word) return Error{word.error()};
      if (word.value() != "cached" && word.value() != "missing") {
        return Error{"--house-ad takes cached or missing, not " + word.value()};
      }
      options.house_ad_cached = word.value() == "cached";
    } else if (args.take_option("--compare")) {
      if (Status flag = args.refuse_value("--compare"); !flag) return Error{flag.error()};
      options.comparing = true;
    } else {
      return unknown_option(args.peek(), "simulate");
    }
  }
  Result<ChainOptions> chain = first.finish("simulate");
  if (!chain) return Error{chain.error()};
  options.chain = std::move(chain.value());
  // Returned before the checks below, so help can be asked for without a population or a number of
  // players.
  if (options.chain.help) return options;
  if (options.comparing) {
    if (!after_split) return Error{"--compare needs the two chains: --compare A.xml... -- B.xml..."};
    Result<ChainOptions> compare = second.finish("simulate");
    if (!compare) return Error{"after --: " + compare.error()};
    options.compare = std::move(compare.value());
    // The flags apply to both chains wherever they stand.
    for (ChainOptions* one : {&options.chain, &options.compare}) {
      // Writing while looping does no harm: after the first pass the first chain holds the
      // combined flag, and combining it again gives the same answer. A pass phrase file is only
      // filled in where it is absent, so two chains can each keep their own.
      one->plain = options.chain.plain || options.compare.plain;
      one->json = options.chain.json || options.compare.json;
      if (!one->pass_phrase_file)
        one->pass_phrase_file =
            options.chain.pass_phrase_file ? options.chain.pass_phrase_file : options.compare.pass_phrase_file;
    }
  }
  // Only --population or --compare leads to this parser (see wants_population), so a missing
  // population file is reported as something --compare lacks.
  if (options.population_file.empty()) return Error{"--compare needs --population FILE"};
  if (options.players == 0) return Error{"--population needs --players N"};
  return options;
}

// "12.3 s", "4 min 10 s", "2 h 5 min".
std::string duration_text(double seconds) {
  char text[48];
  if (seconds < 60) {
    std::snprintf(text, sizeof text, "%.0f s", seconds);
  } else if (seconds < 3600) {
    std::snprintf(text, sizeof text, "%d min %d s", static_cast<int>(seconds / 60), static_cast<int>(seconds) % 60);
  } else {
    // For 7500 seconds the hours are 7500 / 3600 = 2, and the minutes are 125 % 60 = 5.
    std::snprintf(text, sizeof text, "%d h %d min", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60) % 60);
  }
  return text;
}

// Runs on the calling thread while the players run, and writes a progress line to the
// terminal once the run has taken a second: players done, the rate, the time left.
class Progress {
 public:
  Progress(bool shown, std::uint64_t players) : shown_(shown), players_(players) {}

  // Runs the simulation on a worker thread and polls it from here. The worker and this loop share
  // `done` and `finished`, which are atomic; `result` is not, so it is read only after the join.
  // All three are locals that the worker captures by reference, so the join must come before this
  // method returns.
  Result<PopulationTotals> run(const PopulationSetup& setup) {
    std::atomic<std::uint64_t> done{0};
    std::optional<Result<PopulationTotals>> result;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
      result = run_population(setup, &done);
      // Set after the result is stored, so the loop cannot end before there is one.
      finished = true;
    });
    const auto start = std::chrono::steady_clock::now();
    bool written = false;
    while (!finished) {
      // The poll sets the pace of the progress line, and a run that ends sooner still waits out
      // the current sleep.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      // `finished` is tested again because the run may have ended during the sleep, and a last
      // line would then be written for nothing.
      if (!shown_ || seconds < 1 || finished) continue;
      const std::uint64_t now = done.load();
      const double rate = now / seconds;
      std::string line = "\r" + std::to_string(now) + " of " + std::to_string(players_) + " players, " +
                         std::to_string(static_cast<long long>(rate)) + " a second";
      // The rate is the average since the start: 500 of 2000 players after 2 seconds is 250 a
      // second, which leaves 1500 / 250 = 6 s. With no player done yet there is no rate to divide
      // by, so the time left is omitted.
      if (rate > 0) line += ", " + duration_text(static_cast<double>(players_ - now) / rate) + " left";
      // The carriage return at the start of the line overwrites the previous one, and the escape
      // sequence erases what a longer line left behind. It goes to stderr so that the report on
      // stdout stays free of it.
      std::fprintf(stderr, "%s\033[K", line.c_str());
      written = true;
    }
    worker.join();
    if (written) std::fputs("\r\033[K", stderr);
    return std::move(*result);
  }

 private:
  bool shown_;
  std::uint64_t players_;
};

Status write_report(const PopulationRunInfo& info, const PopulationTotals& totals, bool json,
                    const std::optional<std::string>& html_file) {
  // The page is written first; if that fails, the error is returned and nothing goes to stdout.
  // The page comes in addition to the report on stdout, not in its place.
  if (html_file) {
    if (Status written = write_output_file(*html_file, population_html(info, totals)); !written) return written;
  }
  return write_stdout(json ? population_json(info, totals).dump(2) + "\n" : population_text(info, totals));
}

std::vector<std::string> paths_of(const ChainOptions& chain) {
  std::vector<std::string> paths;
  for (const ChainEntry& entry : chain.documents) paths.push_back(entry.path);
  return paths;
}

// Resolves the pass phrase for this chain before its documents are read, so in a comparison each
// chain is opened with its own.
Result<std::vector<SimulationDocument>> read_chain(const ChainOptions& chain) {
  Result<std::optional<std::string>> pass_phrase = chain_pass_phrase(chain);
  if (!pass_phrase) return Error{pass_phrase.error()};
  return read_simulation_documents(chain.documents, pass_phrase.value());
}

}  // namespace

bool wants_population(const Arguments& args) {
  // Scans a copy, so the caller's arguments are still all there for the real parse. Both
  // "--population FILE" and "--population=FILE" are recognised.
  Arguments scan = args;
  while (!scan.done()) {
    const std::string word = scan.take();
    if (word == "--population" || word.rfind("--population=", 0) == 0 || word == "--compare") return true;
  }
  return false;
}

// Reads and checks the population and both chains before the first player runs, so a mistake in a
// file shows at once and not after a long run. Then it works out the range of players, runs them
// and writes the report.
Status run_population_simulate(Arguments& args, CommonOptions common) {
  Result<PopulationOptions> parsed = parse(args, common);
  if (!parsed) return Error{parsed.error()};
  const PopulationOptions& options = parsed.value();
  if (options.chain.help) {
    std::fputs(kPopulationHelp, stdout);
    return ok_status();
  }
  Result<std::string> text = read_file(options.population_file, InputKind::document);
  if (!text) return Error{text.error()};
  Result<Population> population = parse_population(text.value());
  if (!population) return Error{options.population_file + ": " + population.error()};

  PopulationSetup setup;
  // Only a pointer is kept, so `population` has to outlive the run; it also supplies the segment
  // names for the report.
  setup.population = &population.value();
  Result<std::vector<SimulationDocument>> chain = read_chain(options.chain);
  if (!chain) return Error{chain.error()};
  setup.chain = std::move(chain.value());
  if (options.comparing) {
    Result<std::vector<SimulationDocument>> compare = read_chain(options.compare);
    if (!compare) return Error{compare.error()};
    setup.compare = std::move(compare.value());
  }
  setup.platform = options.platform;
  setup.house_ad_cached = options.house_ad_cached;
  setup.seed = options.seed;
  setup.days = options.days;
  // The range starts at `first` and stops before `last`: without a shard it is 0 to the number of
  // players, and last - first is the count that the progress line shows.
  const auto [first, last] = options.shard ? shard_players(options.players, options.shard->first, options.shard->second)
                                           : std::make_pair(std::uint64_t{0}, options.players);
  setup.first = first;
  setup.last = last;
  // hardware_concurrency() may return 0 when the number of cores is unknown; one thread is used
  // then.
  setup.threads =
      options.threads > 0 ? options.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

  const bool json = options.chain.json;
  // No progress with --json, nor when stderr is not a terminal, where the control characters would
  // end up in a log.
  Progress progress(!json && ::isatty(STDERR_FILENO) == 1, last - first);
  Result<PopulationTotals> totals = progress.run(setup);
  if (!totals) return Error{totals.error()};

  PopulationRunInfo info;
  info.population = options.population_file;
  for (const Segment& segment : population.value().segments) info.segments.push_back(segment.name);
  info.chain = paths_of(options.chain);
  if (options.comparing) info.compare = paths_of(options.compare);
  info.seed = options.seed;
  // The report states the players of the whole run, not of this shard, because merge requires this
  // number to agree between shards.
  info.players = options.players;
  info.days = options.days;
  info.shard = options.shard;
  return write_report(info, totals.value(), json, options.html_file);
}

// Adds up the reports of all shards of one run and writes them as a single report. The first file
// sets the run that the others must match, each shard must appear exactly once, and nothing is
// written until every file has been checked.
Status run_merge(Arguments& args, CommonOptions /*common*/) {
  bool json = false;
  std::optional<std::string> html_file;
  std::vector<std::string> files;
  while (!args.done()) {
    if (args.take_option("--help") || args.take_option("-h")) {
      std::fputs(kMergeHelp, stdout);
      return ok_status();
    }
    if (args.take_option("--json")) {
      if (Status flag = args.refuse_value("--json"); !flag) return Error{flag.error()};
      json = true;
      continue;
    }
    Result<bool> html = take_html(args, html_file);
    if (!html) return Error{html.error()};
    if (html.value()) continue;
    if (args.at_option()) return unknown_option(args.peek(), "merge");
    files.push_back(args.take());
  }
  if (files.empty()) return Error{"merge needs the JSON reports of a run's shards (see: adconfig merge --help)"};

  std::optional<PopulationRunInfo> run;
  PopulationTotals totals;
  std::set<std::uint64_t> shards;
  std::uint64_t of = 0;
  for (const std::string& file : files) {
    Result<std::string> text = read_file(file, InputKind::document);
    if (!text) return Error{text.error()};
    Json report = Json::parse(text.value(), nullptr, false);
    if (report.is_discarded()) return Error{file + ": not JSON"};
    Result<ReadReport> read = read_population_json(report);
    if (!read) return Error{file + ": " + read.error()};
    PopulationRunInfo info = read.value().info;
    if (!info.shard) return Error{file + ": not a shard (run with --shard K/M)"};
    const auto [k, m] = *info.shard;
    // Taken out before the comparison, since K differs from file to file by design; M is compared
    // separately through `of`. It also leaves the merged report without a shard.
    info.shard.reset();
    if (!run) {
      run = info;
      of = m;
    } else if (!(info == *run) || m != of) {
      return Error{file + ": a shard of another run (population, chains, seed, players, days and M must agree)"};
    }
    // Checked before the totals are added, as a shard given twice would count its players twice.
    if (!shards.insert(k).second) return Error{file + ": shard " + std::to_string(k) + " is given twice"};
    totals.add(read.value().totals);
  }
  // Names the gaps: with shards 1 and 3 of 4 the error reads "shards missing: 2, 4 of 4".
  if (shards.size() != of) {
    std::string missing;
    for (std::uint64_t k = 1; k <= of; ++k) {
      if (!shards.contains(k)) missing += (missing.empty() ? "" : ", ") + std::to_string(k);
    }
    return Error{"shards missing: " + missing + " of " + std::to_string(of)};
  }
  // `run` is set by now, because the list of files is not empty and the first one that passed
  // filled it.
  return write_report(*run, totals, json, html_file);
}

}  // namespace fps::tool
