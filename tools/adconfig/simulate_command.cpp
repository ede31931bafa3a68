// simulate: what the game's mediation does with a chain of documents over a run of placement
// moments, on the simulated ad market (tools/adconfig/ad_simulation.h).

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "adconfig/document_text.h"
#include "report/ads_report.h"
#include "sim/ads/ad_exchange.h"
#include "tools/adconfig/ad_simulation.h"
#include "tools/adconfig/chain_arguments.h"
#include "tools/adconfig/commands.h"
#include "tools/adconfig/simulation_documents.h"
#include "tools/adconfig/simulation_page.h"
#include "tools/adconfig/tool_files.h"

namespace fps::tool {
namespace {

using Json = nlohmann::ordered_json;

// What one command line settles. parse fills all of it except setup.documents, which run_simulate
// adds once the files named in chain have been read.
struct SimulateOptions {
  ChainOptions chain;
  SimulationSetup setup;
  std::optional<std::string> html_file;  // --html: the page goes there as well
};

// Accepts the text only when std::stod uses all of it and the value is finite and within low to
// high, both ends included. For a range of 0 to 1, "0.5" passes, while "0.5x" stops after 3 of its
// 4 characters and is refused.
Result<double> read_number(const std::string& text, const std::string& what, double low, double high) {
  std::size_t used = 0;
  double value = 0;
  try {
    value = std::stod(text, &used);
  } catch (const std::exception&) {
    // stod throws on text that is no number or lies outside the range of a double. A count of 0
    // then fails the length test below, and text.empty() covers the one text whose length is also
    // 0.
    used = 0;
  }
  if (text.empty() || used != text.size() || !std::isfinite(value) || value < low || value > high) {
    std::ostringstream range;
    range << what << " needs a number from " << low << " to " << high << ", not \"" << text << "\"";
    return Error{range.str()};
  }
  return value;
}

// "admob=0.5,fb=0" into keyword -> value; `option` names the option in errors.
Result<std::map<std::string, double>> read_network_values(const std::string& list, const std::string& option,
                                                          double high) {
  std::map<std::string, double> values;
  std::stringstream items(list);
  std::string item;
  // An empty list yields no items and so an empty map, but an empty item between two commas has no
  // '=' and is an error.
  while (std::getline(items, item, ',')) {
    const auto equals = item.find('=');
    if (equals == std::string::npos) return Error{option + " takes NET=VALUE,..., not \"" + item + "\""};
    const std::string keyword = item.substr(0, equals);
    if (!network_of_key(keyword)) {
      return Error{option + ": unknown network \"" + keyword +
                   "\" (admob, fb, unityad, adcolony, applovin, startapp, irns, cb)"};
    }
    // Only the first '=' splits the item, so "fb=1=2" hands "1=2" to read_number, which refuses
    // it.
    Result<double> value = read_number(item.substr(equals + 1), option + " " + keyword, 0, high);
    if (!value) return Error{value.error()};
    // A keyword given twice in one list keeps its last value.
    values[keyword] = value.value();
  }
  return values;
}

// The value of the option just taken, merged into `into`.
Status take_network_values(Arguments& args, const std::string& option, double high,
                           std::map<std::string, double>& into) {
  Result<std::string> list = args.take_value(option);
  if (!list) return Error{list.error()};
  auto values = read_network_values(list.value(), option, high);
  if (!values) return Error{values.error()};
  // Merging starts only after the whole list has parsed, so a bad list leaves `into` as it was.
  // Repeated options accumulate: --fill admob=0.5,fb=0 followed by --fill fb=1 leaves admob at 0.5
  // and fb at 1.
  for (const auto& [keyword, value] : values.value()) into[keyword] = value;
  return ok_status();
}

// Works through the arguments until none is left, then has the chain part finished; the first
// error ends parsing. Repeated --fill and --latency merge, while the other value options handled
// here keep the last value given.
Result<SimulateOptions> parse(Arguments& args, const CommonOptions& common) {
  SimulateOptions options;
  // Stands unless --moments is given, which replaces this list rather than adding to it.
  options.setup.moments = {AdMoment::pause};
  ChainArguments chain(common);
  auto value_of = [&args](const std::string& name) { return args.take_value(name); };
  while (!args.done()) {
    // Each round offers the argument to the chain first. False means the chain did not take it, so
    // simulate's own options are tried; an error ends the parse.
    Result<bool> taken = chain.take(args);
    if (!taken) return Error{taken.error()};
    if (taken.value()) continue;
    if (args.take_option("--html")) {
      Result<std::string> file = value_of("--html");
      if (!file) return Error{file.error()};
      options.html_file = file.value();
    } else if (args.take_option("--trace")) {
      if (Status flag = args.refuse_value("--trace"); !flag) return Error{flag.error()};
      options.setup.trace = true;
    } else if (args.take_option("--fill")) {
      if (Status read = take_network_values(args, "--fill", 1, options.setup.fill); !read) return Error{read.error()};
    } else if (args.take_option("--latency")) {
      if (Status read = take_network_values(args, "--latency", 86400, options.setup.latency); !read) {
        return Error{read.error()};
      }
    } else if (args.take_option("--seed")) {
      Result<std::string> seed = value_of("--seed");
      if (!seed) return Error{seed.error()};
      char* end = nullptr;
      // strtoull sets errno on overflow but does not clear it on success, so a value left by an
      // earlier call would look like a failure.
      errno = 0;
      const unsigned long long value = std::strtoull(seed.value().c_str(), &end, 10);
      // strtoull turns "-1" into a huge positive number instead of failing, hence the test for
      // '-'. Empty text leaves end on the terminator and would otherwise pass as 0, "12x" leaves
      // it on the 'x', and a number too large for the type sets errno.
      if (seed.value().empty() || *end != '\0' || errno != 0 || seed.value().front() == '-') {
        return Error{"--seed needs a whole number, not \"" + seed.value() + "\""};
      }
      options.setup.seed = value;
    } else if (args.take_option("--platform")) {
      Result<std::string> word = value_of("--platform");
      if (!word) return Error{word.error()};
      // The words are matched exactly, so "Android" is refused. Being static, the table is built
      // once.
      static const std::map<std::string, RuntimePlatform> platforms = {{"android", RuntimePlatform::Android},
                                                                       {"ios", RuntimePlatform::IPhonePlayer},
                                                                       {"windows", RuntimePlatform::WindowsPlayer},
                                                                       {"linux", RuntimePlatform::LinuxPlayer},
                                                                       {"osx", RuntimePlatform::OSXPlayer}};
      auto found = platforms.find(word.value());
      if (found == platforms.end())
        return Error{"--platform takes android, ios, windows, linux or osx, not " + word.value()};
      options.setup.platform = found->second;
    } else if (args.take_option("--moments")) {
      Result<std::string> list = value_of("--moments");
      if (!list) return Error{list.error()};
      auto moments = parse_moments(list.value());
      if (!moments) return Error{moments.error()};
      options.setup.moments = std::move(moments.value());
    } else if (args.take_option("--every")) {
      Result<std::string> seconds = value_of("--every");
      if (!seconds) return Error{seconds.error()};
      Result<double> every = read_number(seconds.value(), "--every", 0, 86400);
      if (!every) return Error{every.error()};
      options.setup.every = every.value();
    } else if (args.take_option("--house-ad")) {
      Result<std::string> word = value_of("--house-ad");
      if (!word) return Error{word.error()};
      if (word.value() != "cached" && word.value() != "missing") {
        return Error{"--house-ad takes cached or missing, not " + word.value()};
      }
      // Only the two accepted words get this far, so anything other than "cached" is "missing".
      options.setup.house_ad_cached = word.value() == "cached";
    } else {
      return unknown_option(args.peek(), "simulate");
    }
  }
  // This has to follow the loop, since only then has the chain been offered all the arguments.
  Result<ChainOptions> finished = chain.finish("simulate");
  if (!finished) return Error{finished.error()};
  options.chain = std::move(finished.value());
  return options;
}

// Rounds to the given number of decimals and keeps trailing zeros: 90 with 1 decimal gives "90.0".
std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The map is sorted by keyword, so equal counts give the same line, such as "admob 3, fb 1".
std::string counts_line(const std::map<std::string, int>& counts) {
  if (counts.empty()) return "none";
  std::string line;
  for (const auto& [keyword, n] : counts) line += (line.empty() ? "" : ", ") + keyword + " " + std::to_string(n);
  return line;
}

// Gives, for example, "Online start, 3 documents, seed 1, a moment every 60.0 s". The text report
// and the HTML page share it.
std::string heading(const SimulationResult& result, const SimulateOptions& options) {
  return std::string(result.online ? "Online" : "Offline") + " start, " +
         std::to_string(options.chain.documents.size()) + " document" +
         (options.chain.documents.size() == 1 ? "" : "s") + ", seed " + std::to_string(options.setup.seed) +
         ", a moment every " + fixed(options.setup.every, 1) + " s";
}

// One row for each moment, then the totals. outside_moments and simulated_seconds are not printed
// here; the JSON and HTML forms carry them.
std::string text_report(const SimulationResult& result, const SimulateOptions& options) {
  std::string out = heading(result, options) + "\n\n";
  out += "      time  moment  order  shown\n";
  for (const SimulatedMoment& m : result.moments) {
    std::string time = fixed(m.time, 1);
    std::string moment = moment_name(m.moment);
    // A row carries at most one note and the last test that holds wins: the platform note replaces
    // the fallback note, and a missed show replaces either.
    std::string note = m.fallback ? " (fallback)" : "";
    if (m.skipped_platform) note = " (not on this platform)";
    if (m.shown == "none" && m.believed != "none") note = " (" + m.believed + " believed shown, missed)";
    // The time is right-aligned in 10 columns, so "90.0" gets 6 spaces. Sizes are unsigned, and
    // min keeps a longer time from wrapping the subtraction; moment names have to fit their 8
    // columns.
    out += std::string(10 - std::min<std::size_t>(10, time.size()), ' ') + time + "  " + moment +
           std::string(8 - moment.size(), ' ') + (m.order ? std::to_string(*m.order) : "-") + "      " + m.shown +
           note + "\n";
  }
  out += "\nTotals:\n";
  out += "  shows per network:  " + counts_line(result.shows) + "\n";
  out += "  fallbacks taken:    " + std::to_string(result.fallbacks) + "\n";
  out += "  nothing shown:      " + std::to_string(result.nothing_shown) + " moment" +
         (result.nothing_shown == 1 ? "" : "s") + "\n";
  // This line and the next appear only when there is something to count, whereas the JSON has both
  // fields even at 0.
  if (result.missed > 0) out += "  missed:             " + std::to_string(result.missed) + "\n";
  if (result.skipped_platform > 0) out += "  not on platform:    " + std::to_string(result.skipped_platform) + "\n";
  out += "  loads per network:  " + counts_line(result.loads) + "\n";
  out += "  rewards:            " + std::to_string(result.rewards) + "\n";
  return out;
}

// ordered_json keeps keys in the order they are written here, so moving a field in this code moves
// it in the output.
std::string json_report(const SimulationResult& result) {
  Json moments = Json::array();
  for (const SimulatedMoment& m : result.moments) {
    moments.push_back({{"moment", moment_name(m.moment)},
                       {"order", m.order ? Json(*m.order) : Json(nullptr)},
                       {"believed", m.believed},
                       {"shown", m.shown},
                       {"fallback", m.fallback},
                       {"skipped_platform", m.skipped_platform},
                       {"time", m.time}});
  }
  Json totals = {{"shows", Json(result.shows)},
                 {"fallbacks", result.fallbacks},
                 {"nothing_shown", result.nothing_shown},
                 {"missed", result.missed},
                 {"skipped_platform", result.skipped_platform},
                 {"outside_moments", result.outside_moments},
                 {"loads", Json(result.loads)},
                 {"rewards", result.rewards},
                 {"simulated_seconds", result.simulated_seconds}};
  // Starting from an object gives {} rather than null when there are no books; operator[] creates
  // the inner objects on first use.
  Json networks = Json::object();
  for (const auto& [network, formats] : result.books) {
    for (const auto& [format, book] : formats) networks[network][format] = Json(app::book_json(book));
  }
  Json report = {{"online", result.online},
                 {"moments", std::move(moments)},
                 {"totals", std::move(totals)},
                 {"networks", std::move(networks)}};
  return report.dump(2) + "\n";
}

}  // namespace

// Parses, reads the documents, simulates, then writes the outputs. Each step needs the one before
// it, and the first error is returned at once, so a failed simulation prints no report.
Status run_simulate(Arguments& args, CommonOptions common) {
  // Tested before parse, which consumes the arguments that the population run has to receive.
  if (wants_population(args)) return run_population_simulate(args, common);
  Result<SimulateOptions> parsed = parse(args, common);
  if (!parsed) return Error{parsed.error()};
  SimulateOptions& options = parsed.value();
  // Help ends the run before the pass phrase or any document is read.
  if (options.chain.help) {
    std::fputs(kSimulateHelp, stdout);
    return ok_status();
  }
  // An empty optional here makes read_simulation_documents take the files as plain XML.
  Result<std::optional<std::string>> read = chain_pass_phrase(options.chain);
  if (!read) return Error{read.error()};
  Result<std::vector<SimulationDocument>> documents = read_simulation_documents(options.chain.documents, read.value());
  if (!documents) return Error{documents.error()};
  options.setup.documents = std::move(documents.value());
  Result<SimulationResult> result = run_simulation(options.setup);
  if (!result) return Error{result.error()};
  // The trace goes to stderr so that stdout holds the report alone and JSON output can be piped.
  if (options.setup.trace) std::fputs(result.value().trace.c_str(), stderr);
  if (options.html_file) {
    // The page is written before the report is printed, so when it cannot be written the command
    // fails with nothing on stdout.
    if (Status written =
            write_output_file(*options.html_file, simulation_html(result.value(), heading(result.value(), options)));
        !written) {
      return Error{written.error()};
    }
  }
  return write_stdout(options.chain.json ? json_report(result.value()) : text_report(result.value(), options));
}

}  // namespace fps::tool
