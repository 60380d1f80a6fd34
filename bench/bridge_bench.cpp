// Answers per second of the JNI library's text services, through their
// cores (the JNI layer adds two copies of the text): PERT requests of 5, 60
// and 1024 operations, and bill-of-material trees of 100 and 65535 nodes
// (and a chain of 65535 listed backwards).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "bridge/bomgraph.h"
#include "bridge/tavupert4java.h"

namespace {

// A request of n operations on three workers: whole durations 1 to 9, one
// in four operations needing two workers, precedences between the places
// of a shuffled order with probability min(1, 3 / n).
std::string pertrequest(std::mt19937& rng, int n)
{
  std::vector<int> ids(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    ids[static_cast<size_t>(i)] = i;
  std::shuffle(ids.begin(), ids.end(), rng);
  std::uniform_int_distribution<int> duration(1, 9);
  std::uniform_int_distribution<int> quarter(0, 3);
  std::bernoulli_distribution edge(std::min(1.0, 3.0 / n));
  std::string text = "NOFWORKERS=3 ";
  for (int place = 0; place < n; ++place) {
    std::string preds;
    for (int before = 0; before < place; ++before)
      if (edge(rng))
        preds += std::to_string(ids[static_cast<size_t>(before)]) + ";";
    text += "OPERATION=" + std::to_string(ids[static_cast<size_t>(place)]) +
            " NOPERATORS=" + (quarter(rng) == 0 ? "2" : "1") + " TIME=" + std::to_string(duration(rng)) +
            " LINK=0 PREDS=" + (preds.empty() ? ";" : preds) + " ";
  }
  return text;
}

void pertanswers(benchmark::State& state)
{
  const auto n = static_cast<int>(state.range(0));
  std::mt19937 rng(4242);
  std::vector<std::string> requests;
  for (int i = 0; i < 8; ++i) {
    requests.push_back(pertrequest(rng, n));
    const std::string answer = putpert(requests.back()).answer;
    if (answer == pertfailure || answer == pertloadfailure ||
        std::count(answer.begin(), answer.end(), '\n') != n) {
      state.SkipWithError("a request that is not answered in full");
      return;
    }
  }
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(putpert(requests[next]));
    next = (next + 1) % requests.size();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// A tree of n nodes listed from the root down: every r node hands shares
// to two or three n nodes and the rest to an i node; every n node leads to
// a gather r node that is expanded in turn.
std::string bomtree(std::mt19937& rng, int n)
{
  std::vector<std::string> lines = {"0,-1,0,0,,r,,0,0,0,root"};
  std::vector<int> open = {0};
  std::uniform_int_distribution<int> children(2, 3);
  std::uniform_int_distribution<int> share(5, 30);
  for (size_t o = 0; o < open.size() && static_cast<int>(lines.size()) < n; ++o) {
    const std::string parent = std::to_string(open[o]);
    const int k = children(rng);
    for (int c = 0; c < k && static_cast<int>(lines.size()) < n; ++c) {
      const int child = static_cast<int>(lines.size());
      lines.push_back(std::to_string(child) + "," + std::to_string(share(rng)) + ",0,0," + parent + ",n,,0,0,0,");
      if (static_cast<int>(lines.size()) < n) {
        open.push_back(static_cast<int>(lines.size()));
        lines.push_back(std::to_string(lines.size()) + ",-1,0,0," + std::to_string(child) + ",r,,0,0,0,");
      }
    }
    if (static_cast<int>(lines.size()) < n)
      lines.push_back(std::to_string(lines.size()) + ",-1,0,0," + parent + ",i,,0,0,0,rest");
  }
  std::string text = std::to_string(lines.size()) + "\n";
  for (const std::string& line : lines)
    text += line + "\n";
  return text;
}

void treeevaluations(benchmark::State& state)
{
  const auto n = static_cast<int>(state.range(0));
  std::mt19937 rng(4242);
  const std::string tree = bomtree(rng, n);
  const bomreply reply = evaluatebomtree(tree, 0);
  if (!reply.printed.empty() || std::count(reply.answer.begin(), reply.answer.end(), '\n') != n + 1 ||
      reply.answer.find("Can't compute") != std::string::npos) {
    state.SkipWithError("a tree that is not evaluated in full");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(evaluatebomtree(tree, 0));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// A chain of n r nodes listed from its far end: node k below node k + 1,
// the last line the root. Sweeps in node order would compute one node per
// sweep.
void reversedchain(benchmark::State& state)
{
  const auto n = static_cast<int>(state.range(0));
  std::string tree = std::to_string(n) + "\n";
  for (int k = 0; k < n; ++k)
    tree += std::to_string(k) + ",-1,0,0," + (k + 1 < n ? std::to_string(k + 1) : std::string()) + ",r,,0,0,0,\n";
  const bomreply reply = evaluatebomtree(tree, 0);
  if (!reply.printed.empty() || reply.answer.find("Can't compute") != std::string::npos) {
    state.SkipWithError("a chain that is not evaluated in full");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(evaluatebomtree(tree, 0));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

} // namespace

BENCHMARK(pertanswers)->ArgName("ops")->Arg(5)->Arg(60)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(treeevaluations)->ArgName("nodes")->Arg(100)->Arg(65535)->Unit(benchmark::kMicrosecond);
BENCHMARK(reversedchain)->ArgName("nodes")->Arg(65535)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
