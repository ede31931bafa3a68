// The difficulty curve measured: the auto-player and a naive player (it walks straight at
// the nearest enemy and fires all the way, never taking cover) play every menu level and
// every kill-count level once, each from a store that has them unlocked. Prints the table
// of assets/levels/README.md ("Measured") on stderr, and counts as counters: the levels
// each player won and the rank correlation of the auto-player's hits taken with the menu
// level's number. Long (minutes of game time per level), so not part of ctest:
//
//     build/bin/difficulty_bench            # or build-release/bin/difficulty_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <numeric>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "app/scenes/level_files.h"
#include "app/scenes/level_run.h"
#include "app/scenes/scene_list.h"
#include "app/session/ad_script_commands.h"
#include "app/session/autoplay.h"
#include "app/session/script_commands.h"
#include "app/session/session.h"
#include "runtime/sqlite_settings.h"
#include "runtime/testing.h"

namespace {

using fps::app::AutoplayMode;
using fps::app::LevelRunRecord;

class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// One level run of one player, from a data folder where every level is open.
LevelRunRecord play(AutoplayMode mode, int level, bool naive) {
  fps::TempFolder data;
  {
    fps::SqliteSettings store(data.path() + "/settings.sqlite");
    store.set_int("abcd", 1);
    store.set_int("MaxPlayed", fps::app::kMenuLevelCount);
    if (mode == AutoplayMode::KillCount) store.set_int("CurLevelNo", level);
  }
  fps::app::SessionSetup setup;
  setup.data_dir = data.path();
  setup.assets_dir = std::string(FPS_BIN_DIR) + "/../StreamingAssets";
  setup.max_seconds = std::numeric_limits<double>::infinity();
  NullBuffer null_buffer;
  std::ostream log(&null_buffer);
  fps::app::CommandTable commands = fps::app::standard_commands();
  fps::app::add_ad_commands(commands);
  fps::app::Session session(setup, fps::app::game_scenes(), log);
  session.run_frames(1);
  fps::app::AutoplaySetup how{.mode = mode, .runs = 1, .level = {}, .naive = naive};
  if (mode == AutoplayMode::Levels) how.level = level;
  fps::app::AutoPlayer player(session, commands, how);
  player.play_until_done();
  session.runtime().make_current();
  const std::vector<LevelRunRecord>& runs = fps::app::level_runs.get();
  return runs.empty() ? LevelRunRecord{} : runs.back();
}

// Spearman's rank correlation (ties share their mean rank).
double rank_correlation(const std::vector<double>& a, const std::vector<double>& b) {
  auto ranks = [](const std::vector<double>& v) {
    std::vector<std::size_t> order(v.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&v](std::size_t i, std::size_t j) { return v[i] < v[j]; });
    std::vector<double> r(v.size());
    for (std::size_t i = 0; i < order.size();) {
      std::size_t j = i;
      while (j + 1 < order.size() && v[order[j + 1]] == v[order[i]]) ++j;
      for (std::size_t k = i; k <= j; ++k) r[order[k]] = (static_cast<double>(i + j) / 2) + 1;
      i = j + 1;
    }
    return r;
  };
  const std::vector<double> ra = ranks(a), rb = ranks(b);
  const double n = static_cast<double>(a.size());
  const double mean = (n + 1) / 2;
  double cov = 0, va = 0, vb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    cov += (ra[i] - mean) * (rb[i] - mean);
    va += (ra[i] - mean) * (ra[i] - mean);
    vb += (rb[i] - mean) * (rb[i] - mean);
  }
  return va > 0 && vb > 0 ? cov / std::sqrt(va * vb) : 0;
}

void BM_DifficultyCurve(benchmark::State& state) {
  int auto_wins = 0, naive_wins = 0, levels = 0;
  double correlation = 0;
  for (auto _ : state) {
    std::vector<double> numbers, hits;
    std::fprintf(stderr, "| level | auto-player | hits taken | naive player | hits taken |\n|---|---|---|---|---|\n");
    auto row = [&](AutoplayMode mode, int level, const char* label) {
      const LevelRunRecord smart = play(mode, level, false);
      const LevelRunRecord naive = play(mode, level, true);
      auto_wins += smart.outcome == "won";
      naive_wins += naive.outcome == "won";
      ++levels;
      std::fprintf(stderr, "| %s %d | %s | %d | %s | %d |\n", label, level, smart.outcome.c_str(), smart.hits_taken,
                   naive.outcome.c_str(), naive.hits_taken);
      if (mode == AutoplayMode::Levels) {
        numbers.push_back(level);
        hits.push_back(smart.hits_taken);
      }
    };
    for (int level = 1; level <= fps::app::kMenuLevelCount; ++level) row(AutoplayMode::Levels, level, "menu");
    for (int level = 0; level < fps::app::kKillLevelCount; ++level) row(AutoplayMode::KillCount, level, "kills");
    correlation = rank_correlation(numbers, hits);
    std::fprintf(stderr, "\nrank correlation of the auto-player's hits taken with the menu level: %.2f\n", correlation);
  }
  state.counters["levels"] = levels;
  state.counters["auto_wins"] = auto_wins;
  state.counters["naive_wins"] = naive_wins;
  state.counters["rank_correlation"] = correlation;
}
BENCHMARK(BM_DifficultyCurve)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
