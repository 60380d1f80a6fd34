// Times the parse and the conversion of a large generated line: 5000
// operations, 256 workstations, 20 000 precedences, with links, zones,
// stations and variants. Prints the median and fastest times of several
// runs and the process's peak resident memory.
//
// Usage: linebench [--runs N]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/linefile/linefile.h"
#include "engine/linefile/linemodel.h"
#include "engine/linefile/orgfile.h"

namespace {

constexpr int operations = 5000;
constexpr int workstations = 256;
// The pair loop in generateline ends only if this many distinct pairs exist. With 5000 operations
// and a reach of 40 back there are 199180, so 20000 is found quickly; a much larger count, or far
// fewer operations, could make it run forever.
constexpr int precedences = 20000;
constexpr int links = 100;
constexpr int variants = 4;

// The generator of the engine's random numbers, for a reproducible line.
struct generator {
  uint32_t state = 57615761u;
  // Advances the state twice and mixes both values, giving a result from 0 to n - 1. n must not be
  // zero. The unsigned arithmetic wraps, and every call shifts all later draws, so adding one
  // changes the rest of the line.
  uint32_t below(uint32_t n)
  {
    const uint32_t a = state = state * 22695477u + 1u;
    const uint32_t b = state = state * 22695477u + 1u;
    return ((a / 1023u) ^ b) % n;
  }
};

std::string generateline()
{
  generator random;
  std::string text = "<FILE INFO>\nFileVersion\t6\nSeed\t4711\nPreferredCT\t600\nPreferredMP\t700\n</FILE INFO>\n";

  text += "<OPERATION TABLE>\n";
  for (int k = 0; k < operations; ++k) {
    const bool robot = random.below(5) == 0;
    std::string link;
    // Two neighbouring operations share each link: 0 and 1 get Link0, 50 and 51 get Link1, up to
    // 4950 and 4951 with Link99. The others leave the field empty.
    if (k % 50 < 2 && k / 50 < links)
      link = "Link" + std::to_string(k / 50);
    text += std::to_string(k) + "\tOperation " + std::to_string(k) + "\tOP" + std::to_string(k) + "\t" +
            (robot ? "R" : "M") + "\t" + std::to_string(1 + random.below(60)) + "\t" + link +
            "\t0\t1\tany\tany\tany\t*\t" + std::to_string(random.below(3)) + "\n";
  }
  text += "</OPERATION TABLE>\n";

  // Distinct pairs, every predecessor numbered below its operation: acyclic.
  std::set<std::pair<int, int>> pairs;
  // The set drops repeated pairs, so the loop counts distinct ones, and it later yields them
  // sorted by operation.
  while (static_cast<int>(pairs.size()) < precedences) {
    const int op = 1 + static_cast<int>(random.below(operations - 1));
    // Capping the step at op keeps the predecessor at 0 or above: for op 3 the step is 1 to 3,
    // giving predecessors 2 to 0.
    const int back = 1 + static_cast<int>(random.below(std::min(op, 40)));
    pairs.emplace(op, op - back);
  }
  text += "<PRECEDENCE CONSTRAINTS>\n";
  for (const auto& [op, predecessor] : pairs)
    text += std::to_string(op) + "\t" + std::to_string(predecessor) + "\n";
  text += "</PRECEDENCE CONSTRAINTS>\n<PRECEDENCE GRAPH>\n";
  // Integer division lays out columns of 20: operation 45 lands at 20 and 75.5.
  for (int k = 0; k < operations; ++k)
    text += std::to_string(k) + "\t" + std::to_string(k / 20 * 10) + "\t" + std::to_string(k % 20 * 15) + ".5\n";
  text += "</PRECEDENCE GRAPH>\n<WORKSTATION TABLE>\n";
  for (int w = 0; w < workstations; ++w)
    text += std::to_string(w) + "\tStation " + std::to_string(w) + "\t" + (w % 4 == 3 ? "R" : "M") +
            "\t0\t600\t700\t1\tany\tany\tany\t*\n";
  text += "</WORKSTATION TABLE>\n<LINK TABLE>\n";
  for (int l = 0; l < links; ++l)
    text += std::to_string(l) + "\tLink" + std::to_string(l) + "\tM\t0\tany\tany\tany\t*\t0\t160\t0\n";
  // The zone ranges are written out for 256 stations and must change along with that constant.
  text += "</LINK TABLE>\n<ZONE TABLE>\n0\tAll stations\t{}\n1\tFront\t(0:99)\n2\tBack\t(100:255)\n</ZONE TABLE>\n";
  text += "<OPERATION STATION TABLE>\n";
  // Every hundredth operation names a station, 4900 the highest with 245, which stays below 256.
  // These stations rise with the operation number, so they agree with the direction of the
  // precedences.
  for (int k = 0; k < operations; ++k)
    text += std::to_string(k) + "\t" + (k % 100 == 0 ? std::to_string(k / 20) : std::string("-1")) + "\t" +
            (k % 100 == 0 ? "0" : "1") + "\n";
  text += "</OPERATION STATION TABLE>\n<VARIANTS TABLE>\n";
  for (int v = 0; v < variants; ++v)
    text += std::to_string(v) + "\tModel " + std::to_string(v) + "\t25\t0\t0\t0\n";
  text += "</VARIANTS TABLE>\n<OPERATION VARIANTS TABLE>\n";
  for (int k = 0; k < operations; ++k) {
    text += std::to_string(k);
    // The first variant is set without a draw, so each operation belongs to at least one.
    for (int v = 0; v < variants; ++v)
      text += v == 0 || random.below(2) == 0 ? "\t1" : "\t0";
    text += "\n";
  }
  return text + "</OPERATION VARIANTS TABLE>\n";
}

long peakresidentkb()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux reports this in kilobytes; it is a high-water mark and never falls.
  return usage.ru_maxrss;
}

double milliseconds(std::chrono::steady_clock::duration span)
{
  return std::chrono::duration<double, std::milli>(span).count();
}

// Takes a copy because it sorts. The list must not be empty; an even count gives the upper middle
// value, index 2 of 4.
void report(const char* what, std::vector<double> times)
{
  std::sort(times.begin(), times.end());
  std::printf("%-8s median %8.2f ms   fastest %8.2f ms\n", what, times[times.size() / 2], times.front());
}

} // namespace

int main(int argc, char** argv)
{
  int runs = 11;
  // Stops one short so that a value always follows the option. Text that is no number becomes 0
  // and is raised to 1, which keeps the time lists filled for report.
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--runs") == 0)
      runs = std::max(1, std::atoi(argv[i + 1]));

  const std::string line = generateline();
  const long before = peakresidentkb();
  std::vector<double> parsetimes;
  std::vector<double> converttimes;
  for (int run = 0; run < runs; ++run) {
    // The parse receives a writable buffer, so each run gets its own copy, made before the clock
    // starts.
    std::string text = line;
    const auto start = std::chrono::steady_clock::now();
    if (!parselinetext(text.data())) {
      std::fprintf(stderr, "the generated line did not parse\n");
      return 1;
    }
    const auto parsed = std::chrono::steady_clock::now();
    if (convertlinemodel(nullptr) == nullptr) {
      std::fprintf(stderr, "the generated line did not convert\n");
      return 1;
    }
    const auto converted = std::chrono::steady_clock::now();
    parsetimes.push_back(milliseconds(parsed - start));
    converttimes.push_back(milliseconds(converted - parsed));
  }

  std::printf("line: %d operations (%d solver operations), %d workstations, %d precedences, %zu bytes; %d runs\n",
              orgfile->nops, datainout->nops, orgfile->workstations->count, precedences, line.size(), runs);
  // Summed run by run, so the median total can differ from the sum of the two medians.
  std::vector<double> totals(parsetimes.size());
  for (size_t i = 0; i < totals.size(); ++i)
    totals[i] = parsetimes[i] + converttimes[i];
  report("parse", parsetimes);
  report("convert", converttimes);
  report("total", totals);
  std::printf("peak resident memory: %ld KB before the first parse, %ld KB after the runs\n", before, peakresidentkb());

  // Released only after the summary above has read both objects.
  freedatainout(datainout);
  datainout = nullptr;
  delete orgfile;
  orgfile = nullptr;
  return 0;
}
