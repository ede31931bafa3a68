/*
 * Turns the argument text of a script command into a change to the simulated ad exchange or into
 * one act of the player in front of an ad. Market commands go through a read function, which
 * yields a typed argument struct or an error, and an act function, which applies that struct.
 * with_args joins such a pair into one CommandRule, so bad text is reported by the check before
 * anything changes. Player commands take no argument and share act_on_top_ad, which also moves the
 * session on so that the ad's answer is heard.
 */
#include "app/session/ad_script_commands.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <sstream>
#include <vector>

#include "app/session/session_control.h"
#include "mediation/main_ads_manager_controller.h"
#include "platform/log.h"
#include "platform/scenes.h"
#include "sim/ads/ad_exchange.h"

namespace fps::app {
namespace {

// The error text in read_latency spells this limit out, so the two must change together.
constexpr double kMaxLatencySeconds = 86400;

// Accepts text only if the whole of it is a number within low and high, both included: "0.5"
// passes, while "0.5x" leaves ptr short of end and gives nullopt.
std::optional<double> read_number(const std::string& text, double low, double high) {
  double value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars also parses "nan", which is neither below low nor above high, so only the isfinite
  // test turns it away.
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value) || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

// Runs of whitespace count as one separator and blank text gives an empty vector, so callers check
// the count before they index.
std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

Result<AdNetwork> read_network(const std::string& word) {
  if (std::optional<AdNetwork> network = network_of_key(word)) return *network;
  return Error{"unknown network \"" + word + "\" (admob, fb, unityad, adcolony, applovin, startapp, irns, cb)"};
}

// --- fill NET [FORMAT] RATE

struct FillArgs {
  AdNetwork network;
  std::optional<AdFormat> format;  // empty: every format
  double rate;
};

// The rate is the last word in both forms, hence words.back(): "fb 0.5" sets every format, "fb
// video 0.5" only video.
Result<FillArgs> read_fill(const std::string& argument) {
  const std::vector<std::string> words = words_of(argument);
  if (words.size() != 2 && words.size() != 3) return Error{"needs NET RATE or NET FORMAT RATE"};
  Result<AdNetwork> network = read_network(words[0]);
  if (!network) return Error{network.error()};
  FillArgs args{network.value(), std::nullopt, 0};
  if (words.size() == 3) {
    args.format = format_of_name(words[1]);
    if (!args.format) {
      return Error{"unknown format \"" + words[1] + "\" (interstitial, video, banner, rectangle, native)"};
    }
  }
  std::optional<double> rate = read_number(words.back(), 0, 1);
  if (!rate) return Error{"needs a fill rate from 0 to 1, not \"" + words.back() + "\""};
  args.rate = *rate;
  return args;
}

void run_fill(const FillArgs& args) {
  NetworkSettings& settings = ad_exchange().network_settings(args.network);
  if (args.format) {
    settings.format_fill_rate[static_cast<std::size_t>(format_index(*args.format))] = args.rate;
  } else {
    settings.fill_rate = args.rate;
    // Drops the rates set per format, so order matters: "fb video 0.2" then "fb 0.9" leaves video
    // without a rate of its own, while the reverse order keeps both.
    settings.format_fill_rate.fill(std::nullopt);  // every format again
  }
}

// --- latency NET S

struct LatencyArgs {
  AdNetwork network;
  double seconds;
};

Result<LatencyArgs> read_latency(const std::string& argument) {
  const std::vector<std::string> words = words_of(argument);
  if (words.size() != 2) return Error{"needs NET SECONDS"};
  Result<AdNetwork> network = read_network(words[0]);
  if (!network) return Error{network.error()};
  std::optional<double> seconds = read_number(words[1], 0, kMaxLatencySeconds);
  if (!seconds) return Error{"needs a number of seconds from 0 to 86400, not \"" + words[1] + "\""};
  return LatencyArgs{network.value(), *seconds};
}

// --- next NET fill | next NET fail TEXT | next NET fail-show TEXT

struct NextArgs {
  AdNetwork network;
  SimAdExchange::Outcome outcome;
  bool show = false;  // fail-show: the outcome is the next show's, not the next request's
};

// Reads from a stream instead of words_of because the error text may hold spaces. Two words are
// taken off the front, then the rest of the line is kept as it stands: "fb fail No  fill" gives
// the text "No  fill", inner spaces included.
Result<NextArgs> read_next(const std::string& argument) {
  std::istringstream in(argument);
  std::string keyword, what;
  in >> keyword >> what;
  if (keyword.empty() || what.empty()) return Error{"needs NET fill, NET fail TEXT or NET fail-show TEXT"};
  Result<AdNetwork> network = read_network(keyword);
  if (!network) return Error{network.error()};
  std::string text;
  // With nothing left after the keyword, the read fails and text stays empty, which the branches
  // below rely on.
  std::getline(in >> std::ws, text);
  if (what == "fill") {
    if (!text.empty()) return Error{"fill takes nothing after it"};
    return NextArgs{network.value(), SimAdExchange::Outcome::fill()};
  }
  if (what == "fail") {
    if (text.empty()) return Error{"fail needs the error text"};
    return NextArgs{network.value(), SimAdExchange::Outcome::fail(text)};
  }
  if (what == "fail-show") {
    if (text.empty()) return Error{"fail-show needs the error text"};
    return NextArgs{network.value(), SimAdExchange::Outcome::fail(text), true};
  }
  return Error{"needs fill, fail or fail-show, not \"" + what + "\""};
}

// Callers name Args explicitly because a lambda converts to the act pointer only when the template
// argument isn't deduced from it.
template <class Args>
CommandRule with_args(Result<Args> (*read)(const std::string&), void (*act)(const Args&)) {
  // The check discards what it parsed and the run parses the same text again. The run calls
  // value() without a test, so it must only be given text that the check accepted.
  return {[read](const std::string& a) -> Status {
            Result<Args> args = read(a);
            if (!args) return Error{args.error()};
            return ok_status();
          },
          [read, act](SessionControl&, const std::string& a) { act(read(a).value()); }};
}

Status no_argument(const std::string& argument) {
  if (!argument.empty()) return Error{"takes no argument"};
  return ok_status();
}

// The player in front of the top full-screen ad; one frame runs so its answer is heard.
enum class PlayerAct { close, click, finish };

// An ad on the exchange's screen comes first; the house card is tried only when no ad took the
// act, and never for a click.
void act_on_top_ad(SessionControl& session, PlayerAct act) {
  SimAdExchange& exchange = ad_exchange();
  bool acted = false;
  switch (act) {
    case PlayerAct::close: acted = exchange.close_top(false); break;  // a video is skipped
    case PlayerAct::click: acted = exchange.click_top(); break;
    case PlayerAct::finish: acted = exchange.close_top(true); break;
  }
  if (!acted && act != PlayerAct::click && is_scene_loaded(MainAdsManagerController::kHouseAdScene)) {
    // Session::press_back steps a frame itself, so returning here keeps the command to one frame.
    session.press_back();  // the house card closes on the back key, like its close button
    return;
  }
  if (!acted) log("script: no ad on screen");
  session.run_frames(1);
}

}  // namespace

void add_ad_commands(CommandTable& table) {
  table.add("fill", with_args<FillArgs>(read_fill, run_fill));
  table.add("latency", with_args<LatencyArgs>(read_latency, [](const LatencyArgs& args) {
              ad_exchange().network_settings(args.network).latency = args.seconds;
            }));
  table.add("next", with_args<NextArgs>(read_next, [](const NextArgs& args) {
              if (args.show) {
                // A show failure has its own entry point and needs only the text; request outcomes
                // are passed as a list of one.
                ad_exchange().fail_next_show(args.network, args.outcome.error);
              } else {
                ad_exchange().script(args.network, {args.outcome});
              }
            }));
  table.add("close-ad",
            {no_argument, [](SessionControl& s, const std::string&) { act_on_top_ad(s, PlayerAct::close); }});
  table.add("click-ad",
            {no_argument, [](SessionControl& s, const std::string&) { act_on_top_ad(s, PlayerAct::click); }});
  table.add("finish-ad",
            {no_argument, [](SessionControl& s, const std::string&) { act_on_top_ad(s, PlayerAct::finish); }});
}

}  // namespace fps::app
