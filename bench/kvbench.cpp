// Runs the bin-packing, line-balancing or multi-product layer on public
// benchmark instances, or the product problem on line files, and prints one line per
// instance, then a summary line:
//
//   <name> known=<k> found=<f> gen=<g> evals=<e> ms=<t> threads=<cfg>
//   <name> cost=<c> feasible=<0|1> stations=<k> gen=<g> evals=<e> ms=<t> threads=<cfg>
//
// found is the number of bins (stations) of the best solution, cost (six
// decimals) and feasible the product's best cost and whether it is
// feasible, stations its stations in use; gen, evals and ms the
// generation, evaluations and wall time (from the start of the load) at
// which that result was first reached. Every printed result is checked
// against the instance as read from its own file by a reader of the
// benchmark's own; a failed check appends INVALID and a reason, and makes
// the exit status 1.
//
// Usage:
//   kvbench bp FILE... [options]                 OR-Library files, every problem
//   kvbench salbp FILE.alb... [--known CSV] [options]
//   kvbench mplb FILE.alb... [--known CSV] [options]
//   kvbench product FILE... [--save DIR] [options]  sectioned line files
// The mplb form writes each SALBP-1 instance as a sectioned line file (its
// lower bound many stations), which the line-file parser reads and the
// multi-product layer balances.
// Options: --threads CFG (thread configuration, default 1), --seconds S per
// instance (default 10), --maxage A (default: no age limit), --generations
// G (stop after generation G; default: no limit), --seed N
// (default 57615761; for line files their own seed unless given),
// --profile (last lines with where the job dispatcher's time went, what
// the dispatches allow, and the master's serial part piece by piece);
// product only: --save DIR writes each line's balanced result (the
// solution output through the product's `savesolution`) to DIR/<name>
// and reads its station table back against the best solution.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/instanceforms.h"
#include "bench/productforms.h"
#include "engine/api/tavumgga.h"
#include "engine/framework/dispatchprofile.h"
#include "engine/framework/globals.h"
#include "engine/framework/population.h"
#include "engine/framework/randomstate.h"
#include "engine/framework/runcontrol.h"
#include "engine/framework/threaddata.h"
#include "engine/layers/binpacking/bpindi.h"
#include "engine/layers/layerstartup.h"
#include "engine/layers/linebalancing/lbindi.h"
#include "engine/layers/multiproduct/mplbindi.h"
#include "engine/linefile/mplbdata.h"
#include "engine/linefile/orgfile.h"
#include "engine/product/productstartup.h"
#include "engine/product/tavufitness.h"
#include "engine/product/tavuindi.h"
#include "platform/threadclock.h"

namespace {

using clocktype = std::chrono::steady_clock;

// The processors --profile schedules each dispatch's jobs on: the cores of
// the machine the benchmarks are measured on.
constexpr uint32_t boundprocessors = 8;

enum class benchform { bp, salbp, mplb, product };

struct options {
  benchform form = benchform::bp;
  bool line = false;
  bool seedgiven = false;
  std::vector<std::string> files;
  std::string knownfile;
  uint32_t threads = 1;
  double seconds = 10.0;
  uint32_t maxage = 0; // 0: no age limit
  uint32_t generations = 0; // 0: no generation limit
  long seed = static_cast<long>(initialrandseed);
  bool profile = false;
  std::string savedir; // product: where the balanced lines go; empty: nowhere
};

// When a run reached its result, and what it did in all.
struct progress {
  uint32_t generation = 0;
  uint32_t evaluations = 0;
  double ms = 0.0;
  uint32_t totalevaluations = 0;
  double totalseconds = 0.0;
  double stepseconds = 0.0;    // inside the generation steps
  double stepcpuseconds = 0.0; // the master's processor time in them
  std::string invalid;
};

struct outcome : progress {
  uint32_t known = 0;
  uint32_t found = 0;
};

struct productoutcome : progress {
  double cost = 0.0;
  bool feasible = false;
  uint32_t stations = 0;
};

// The search on a loaded instance (the caller holds the master's record):
// the members built, then generations until `finished`, the time (from
// `start`) or the age limit; `improved` says when the best got better,
// `record` keeps it, and the progress notes when. False, with the reason
// in the progress, when the members could not be built.
template <typename Finished, typename Improved, typename Record>
bool search(const options& o, clocktype::time_point start, progress& p, Finished finished, Improved improved,
            Record record)
{
  population* pop = gapopulation;
  auto elapsedms = [&start] {
    return std::chrono::duration<double, std::milli>(clocktype::now() - start).count();
  };
  int32_t built = finishinit(pop);
  if (built != 3 && built != reasonstopcondition) {
    p.invalid = "the population could not be built (" + std::to_string(built) + ")";
    return false;
  }
  auto mark = [&] {
    record();
    p.generation = static_cast<uint32_t>(pop->generation);
    p.evaluations = pop->evaluations.load();
    p.ms = elapsedms();
  };
  mark();
  dispatchprofiling = o.profile;
  dispatchtimes.boundprocessors = boundprocessors;
  while (!finished() && elapsedms() < o.seconds * 1000.0 && (o.maxage == 0 || pop->age < o.maxage) &&
         (o.generations == 0 || static_cast<uint32_t>(pop->generation) < o.generations)) {
    auto stepstart = clocktype::now();
    uint64_t cpustart = kvp::threadcpuns();
    int32_t step = pop->generationstep(true);
    p.stepseconds += std::chrono::duration<double>(clocktype::now() - stepstart).count();
    p.stepcpuseconds += static_cast<double>(kvp::threadcpuns() - cpustart) / 1e9;
    if (step < 0)
      break;
    if (improved())
      mark();
  }
  dispatchprofiling = false;
  p.totalevaluations = pop->evaluations.load();
  p.totalseconds = elapsedms() / 1000.0;
  return true;
}

// A quiet host: no log, no messages, and "no" to every question (the seed
// of the converted file is not taken; --seed decides).
void quiettext(uint32_t, const char*) {}
void quietmessage(const char*, int32_t, int32_t) {}
uint8_t answerno(const char*, int32_t, int32_t) { return 0; }
void quietstatus(const char*) {}

void usage()
{
  std::fprintf(stderr, "usage: kvbench bp FILE... | kvbench salbp|mplb FILE.alb... [--known CSV] | kvbench product FILE...\n"
                       "       [--threads CFG] [--seconds S] [--maxage A] [--generations G] [--seed N] [--profile] [--save DIR]\n");
  std::exit(2);
}

options parseoptions(int argc, char** argv)
{
  if (argc < 3)
    usage();
  options o;
  std::string form = argv[1];
  if (form == "bp")
    o.form = benchform::bp;
  else if (form == "salbp")
    o.form = benchform::salbp;
  else if (form == "mplb")
    o.form = benchform::mplb;
  else if (form == "product")
    o.form = benchform::product;
  else
    usage();
  o.line = o.form == benchform::salbp || o.form == benchform::mplb;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc)
        usage();
      return argv[++i];
    };
    char* end = nullptr;
    if (a == "--known") {
      o.knownfile = value();
    } else if (a == "--threads") {
      std::string v = value();
      o.threads = static_cast<uint32_t>(std::strtoul(v.c_str(), &end, 10));
      if (*end != '\0' || o.threads == 0)
        usage();
    } else if (a == "--seconds") {
      std::string v = value();
      o.seconds = std::strtod(v.c_str(), &end);
      if (*end != '\0' || !(o.seconds > 0.0))
        usage();
    } else if (a == "--maxage") {
      std::string v = value();
      o.maxage = static_cast<uint32_t>(std::strtoul(v.c_str(), &end, 10));
      if (*end != '\0')
        usage();
    } else if (a == "--generations") {
      std::string v = value();
      o.generations = static_cast<uint32_t>(std::strtoul(v.c_str(), &end, 10));
      if (*end != '\0')
        usage();
    } else if (a == "--seed") {
      std::string v = value();
      o.seed = std::strtol(v.c_str(), &end, 10);
      if (*end != '\0')
        usage();
      o.seedgiven = true;
    } else if (a == "--profile") {
      o.profile = true;
    } else if (a == "--save") {
      o.savedir = value();
    } else if (a.rfind("--", 0) == 0) {
      usage();
    } else {
      o.files.push_back(a);
    }
  }
  if (o.files.empty() || (!o.line && !o.knownfile.empty()) || (o.form != benchform::product && !o.savedir.empty()))
    usage();
  return o;
}

// The line text of the mplb form stays alive while its line is loaded (the
// instance keeps it as the line's source), that is until the next instance.
std::string linetext;
char* lineresult = nullptr;

// One instance: written in the layer's file form, read through the
// layer's reader, then the generations until the time, the age limit or
// the stop condition (the theoretical minimum, or a proven lower bound).
outcome runinstance(const benchinstance& problem, const options& o, const std::string& folder)
{
  outcome result;
  result.known = problem.known;
  population* pop = gapopulation;
  auto start = clocktype::now();
  randseed = static_cast<uint32_t>(o.seed);
  pop->runseed = 0;
  pop->timelimit = 0;
  if (o.form == benchform::mplb) {
    std::string error;
    if (!sectionedlinetext(problem, o.seed, linetext, error)) {
      result.invalid = "no line file: " + error;
      return result;
    }
    if (loadlinetext(pop, linetext.data(), &lineresult) != -1) {
      result.invalid = "the layer refused the converted line";
      return result;
    }
  } else {
    std::string path = folder + "/instance.txt";
    {
      std::ofstream file(path, std::ios::binary);
      file << layerfiletext(problem, o.form == benchform::salbp, o.seed);
    }
    if (loadinstancefile(pop, path.c_str()) != -1) {
      result.invalid = "the layer refused the converted instance";
      return result;
    }
  }
  threaddatascope scope(pop->masterrecord);
  auto* best = static_cast<groupoide*>(pop->bestcopy);
  auto finished = [&] { return best->stopcondition() || (problem.lowerbound != 0 && best->k <= problem.lowerbound); };
  auto fewer = [&] { return best->k < result.found; };
  if (!search(o, start, result, finished, fewer, [&] { result.found = best->k; }))
    return result;
  switch (o.form) {
  case benchform::salbp:
    result.invalid = checklinebalancing(*static_cast<lbindi*>(best), problem);
    break;
  case benchform::mplb:
    result.invalid = checkmultiproduct(*static_cast<mplbindi*>(best), problem);
    break;
  default:
    result.invalid = checkbinpacking(*static_cast<bpindi*>(best), problem);
    break;
  }
  return result;
}

// What the model allows, in processor time (each thread's own clock, so
// that the machine's load does not change it much): the serial part (the
// master's time in the steps outside the jobs in flight) and each
// dispatch's jobs as they ran, scheduled on `boundprocessors` processors.
// One processor doing the same work takes serial + work; the best such
// schedule takes serial + the sum over the dispatches of max(longest job,
// work / processors) ("bound"); each job in turn to the processor that
// frees first takes serial + "order" in the order the threads take them,
// serial + "lpt" longest job first; were all of a step's jobs one pool
// shared evenly, serial + work / processors ("even"). Printed as the
// speed-ups over one processor, with the speed-up the run reached (serial
// + work over the steps' wall time), then per phase the jobs per dispatch,
// the phase's share of the work and its longest job over its mean job.
void printbound(double stepseconds, double stepcpuseconds)
{
  const dispatchprofile& d = dispatchtimes;
  auto seconds = [](const std::atomic<uint64_t>& ns) { return static_cast<double>(ns.load()) / 1e9; };
  double inflightcpu = 0.0, work = 0.0, bound = 0.0, order = 0.0, lpt = 0.0;
  for (const auto& p : d.phases) {
    inflightcpu += seconds(p.mastercpuns);
    work += seconds(p.workns);
    bound += seconds(p.boundns);
    order += seconds(p.orderns);
    lpt += seconds(p.lptns);
  }
  double serial = stepcpuseconds - inflightcpu;
  double one = serial + work;
  double even = serial + work / std::max(1u, d.boundprocessors.load());
  std::printf("bound processors=%u serial=%.2fs work=%.2fs reached=%.2f order=%.2f lpt=%.2f bound=%.2f even=%.2f",
              d.boundprocessors.load(), serial, work, stepseconds > 0 ? one / stepseconds : 0.0,
              serial + order > 0 ? one / (serial + order) : 0.0,
              serial + lpt > 0 ? one / (serial + lpt) : 0.0, serial + bound > 0 ? one / (serial + bound) : 0.0,
              even > 0 ? one / even : 0.0);
  for (uint32_t phase = 0; phase < 8; ++phase) {
    const auto& p = d.phases[phase];
    double dispatches = static_cast<double>(p.dispatches.load());
    double count = static_cast<double>(p.jobs.load());
    if (dispatches == 0 || count == 0)
      continue;
    std::printf(" phase%u=%.1fjobs/%.0f%%/%.2f", phase, count / dispatches,
                work > 0 ? 100.0 * seconds(p.workns) / work : 0.0,
                seconds(p.workns) > 0 ? seconds(p.longestns) / dispatches / (seconds(p.workns) / count) : 0.0);
  }
  std::printf("\n");
}

// The master alone, piece by piece, as shares of the steps' wall time;
// then per phase with jobs the mean wall time of a dispatch from its first
// hand-out to the first job's start (pick-up), from then to the last job's
// end (span) and from there to the master going on (tail), in us.
void printserial(double stepseconds)
{
  const dispatchprofile& d = dispatchtimes;
  static constexpr const char* names[serialpieces] = {"invert", "rank", "crossover", "dups",  "strong",
                                                      "diversity", "evaluation", "best", "begin", "end"};
  std::printf("serial");
  double total = 0.0;
  for (uint32_t k = 0; k < serialpieces; ++k) {
    double share = stepseconds > 0 ? 100.0 * static_cast<double>(d.piecens[k].load()) / 1e9 / stepseconds : 0.0;
    total += share;
    std::printf(" %s=%.2f%%", names[k], share);
  }
  std::printf(" total=%.2f%%", total);
  for (uint32_t phase = 0; phase < 8; ++phase) {
    const auto& p = d.phases[phase];
    double dispatches = static_cast<double>(p.dispatches.load());
    if (dispatches == 0)
      continue;
    auto us = [dispatches](const std::atomic<uint64_t>& ns) { return static_cast<double>(ns.load()) / 1e3 / dispatches; };
    std::printf(" phase%u=%.1f/%.1f/%.1fus", phase, us(p.pickupns), us(p.spanns), us(p.tailns));
  }
  std::printf("\n");
}

// Where the dispatcher's time went in the generation steps: the share of
// the steps' wall time spent outside the dispatches (the master alone), in
// the master's waits, the wake-up of a worker after a hand-out and the
// share of the jobs that were handed out (the others a worker took
// itself), the jobs per dispatch, how the jobs spread over the threads (0
// the master, when it works), and what a job cost beyond its own work: the
// processors' time in the dispatches that ran no job, per job.
void printprofile(double stepseconds, double stepcpuseconds, uint32_t threads)
{
  const dispatchprofile& d = dispatchtimes;
  double dispatchs = static_cast<double>(d.dispatchns.load()) / 1e9;
  uint32_t workers = threads / 10;
  bool masterworks = threads % 10 != 0 || workers == 0;
  uint32_t processors = workers + (masterworks ? 1 : 0);
  double busy = 0.0;
  std::string spread;
  for (uint32_t t = masterworks ? 0 : 1; t <= workers; ++t) {
    busy += static_cast<double>(d.threads[t].busyns.load()) / 1e9;
    spread += (spread.empty() ? "" : "/") + std::to_string(d.threads[t].jobs.load());
  }
  if (workers == 0)
    busy = dispatchs;
  uint64_t jobs = d.jobs.load();
  uint64_t handovers = d.handovers.load();
  std::printf("profile steps=%.2fs serial=%.1f%% masterwait=%.1f%% handover=%.2fus handed=%.0f%% "
              "jobs/dispatch=%.1f overhead/job=%.2fus jobs=%s\n",
              stepseconds, stepseconds > 0 ? 100.0 * (stepseconds - dispatchs) / stepseconds : 0.0,
              stepseconds > 0 ? 100.0 * static_cast<double>(d.masterwaitns.load()) / 1e9 / stepseconds : 0.0,
              handovers != 0 ? static_cast<double>(d.handoverns.load()) / 1e3 / static_cast<double>(handovers) : 0.0,
              jobs != 0 ? 100.0 * static_cast<double>(handovers) / static_cast<double>(jobs) : 0.0,
              d.dispatches.load() != 0 ? static_cast<double>(jobs) / static_cast<double>(d.dispatches.load()) : 0.0,
              jobs != 0 ? (dispatchs * processors - busy) * 1e6 / static_cast<double>(jobs) : 0.0, spread.c_str());
  printbound(stepseconds, stepcpuseconds);
  printserial(stepseconds);
}

double median(std::vector<double> values)
{
  if (values.empty())
    return 0.0;
  std::sort(values.begin(), values.end());
  size_t m = values.size() / 2;
  return values.size() % 2 != 0 ? values[m] : (values[m - 1] + values[m]) / 2.0;
}

// What the runs of one call did in all: their times to the result and the
// clocks behind the summary's rate and the profile.
struct runtotals {
  std::vector<double> times;
  uint64_t evaluations = 0;
  double seconds = 0.0;
  double stepseconds = 0.0;
  double stepcpuseconds = 0.0;

  void add(const progress& r)
  {
    times.push_back(r.ms);
    evaluations += r.totalevaluations;
    seconds += r.totalseconds;
    stepseconds += r.stepseconds;
    stepcpuseconds += r.stepcpuseconds;
  }
  double worstms() const { return times.empty() ? 0.0 : *std::max_element(times.begin(), times.end()); }
  double evalspersecond() const { return seconds > 0 ? static_cast<double>(evaluations) / seconds : 0.0; }
};


// The balanced line through the product's `savesolution` into
// `dir`/`name` (written under a temporary name, then renamed), and its
// OPERATION STATION TABLE read back: every row's station must be the
// solution's. Empty when saved and read back alike, else what went wrong.
std::string saveproduct(tavuindi& best, const productline& line, const std::string& dir, const std::string& name)
{
  const std::filesystem::path target = std::filesystem::path(dir) / name;
  const std::filesystem::path partial = target.string() + ".part";
  std::FILE* file = std::fopen(partial.c_str(), "w+b");
  if (file == nullptr)
    return "cannot write " + partial.string();
  const bool saved = best.savesolution(file);
  if (std::fclose(file) != 0 || !saved) {
    std::filesystem::remove(partial);
    return "savesolution failed";
  }
  std::error_code renamed;
  std::filesystem::rename(partial, target, renamed);
  if (renamed)
    return "cannot rename to " + target.string();
  std::ifstream in(target, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t open = text.find("<OPERATION STATION TABLE>\n");
  const size_t close = text.find("</OPERATION STATION TABLE>");
  if (open == std::string::npos || close == std::string::npos || close < open)
    return "saved file without a station table";
  const std::vector<int> expected = rowstations(best, &line);
  std::vector<int> read(expected.size(), -2);
  size_t at = text.find('\n', open) + 1;
  while (at < close) {
    const size_t end = text.find('\n', at);
    const std::string row = text.substr(at, end - at);
    at = end + 1;
    if (row.empty() || row[0] == '/')
      continue;
    int r = -1, station = -2;
    if (std::sscanf(row.c_str(), "%d\t%d", &r, &station) != 2 || r < 0 || r >= static_cast<int>(read.size()))
      return "saved station table row \"" + row + "\"";
    read[static_cast<size_t>(r)] = station;
  }
  if (read != expected)
    return "saved stations differ from the solution's";
  return {};
}

// One line file: loaded as the host hands a line over (its text), the
// members built, then generations until the time, the age limit or the
// product's stop condition; the best solution checked against the line as
// read by the benchmark's own reader.
productoutcome runproduct(const productline& line, const std::string& name, std::string text, const options& o)
{
  productoutcome result;
  population* pop = gapopulation;
  auto start = clocktype::now();
  pop->runseed = 0;
  pop->timelimit = 0;
  char* handed = nullptr;
  const int32_t loaded = loadlinetext(pop, text.data(), &handed);
  std::free(handed);
  if (loaded != -1) {
    result.invalid = "the engine refused the line";
    return result;
  }
  if (o.seedgiven)
    randseed = static_cast<uint32_t>(o.seed);
  threaddatascope scope(pop->masterrecord);
  auto* best = static_cast<tavuindi*>(pop->bestcopy);
  tavufitness recorded;
  auto record = [&] {
    recorded.assign(best->getfitness());
    result.cost = best->cost().value;
    result.feasible = best->cost().infeasible == 0;
    result.stations = best->k;
  };
  auto finished = [&] { return best->stopcondition(); };
  auto better = [&] { return best->getfitness()->isbetter(&recorded); };
  if (!search(o, start, result, finished, better, record))
    return result;
  result.invalid = checkproduct(line, *best);
  if (result.invalid.empty() && !o.savedir.empty())
    result.invalid = saveproduct(*best, line, o.savedir, name);
  return result;
}

// The product form: every line file in turn on the product's engine.
int runproductform(const options& o)
{
  std::vector<std::pair<std::string, std::string>> texts;
  std::vector<productline> lines;
  for (const std::string& file : o.files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "kvbench: cannot open %s\n", file.c_str());
      return 2;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    productline line;
    std::string error;
    if (!readproductline(text, line, error)) {
      std::fprintf(stderr, "kvbench: %s: %s\n", file.c_str(), error.c_str());
      return 2;
    }
    texts.push_back({std::filesystem::path(file).filename().string(), std::move(text)});
    lines.push_back(std::move(line));
  }
  std::error_code made;
  if (!o.savedir.empty() && !std::filesystem::is_directory(o.savedir) &&
      !std::filesystem::create_directories(o.savedir, made)) {
    std::fprintf(stderr, "kvbench: cannot make %s\n", o.savedir.c_str());
    return 2;
  }
  if (!productstartup(32)) {
    std::fprintf(stderr, "kvbench: the engine could not be started\n");
    return 2;
  }
  uint32_t invalid = 0, feasible = 0;
  double costsum = 0.0;
  uint64_t evaluations = 0;
  runtotals totals;
  for (size_t i = 0; i < texts.size(); ++i) {
    productoutcome r = runproduct(lines[i], texts[i].first, texts[i].second, o);
    evaluations += r.totalevaluations;
    std::printf("%s cost=%.6f feasible=%d stations=%u gen=%u evals=%u ms=%.0f threads=%u", texts[i].first.c_str(),
                r.cost, r.feasible ? 1 : 0, r.stations, r.generation, r.evaluations, r.ms, o.threads);
    if (!r.invalid.empty()) {
      std::printf(" INVALID: %s", r.invalid.c_str());
      ++invalid;
    }
    std::printf("\n");
    std::fflush(stdout);
    feasible += r.invalid.empty() && r.feasible ? 1 : 0;
    costsum += r.cost;
    totals.add(r);
  }
  std::printf("summary files=%zu feasible=%u/%zu meancost=%.6f medianms=%.0f worstms=%.0f evals/s=%.0f threads=%u "
              "invalid=%u evaluations=%llu\n",
              texts.size(), feasible, texts.size(), texts.empty() ? 0.0 : costsum / texts.size(),
              median(totals.times), totals.worstms(), totals.evalspersecond(), o.threads, invalid,
              static_cast<unsigned long long>(evaluations));
  if (o.profile)
    printprofile(totals.stepseconds, totals.stepcpuseconds, o.threads);
  layercleanup();
  return invalid != 0 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
  options o = parseoptions(argc, argv);
  settxtwritefunc(&quiettext);
  setmsgfunc(&quietmessage);
  setynfunc(&answerno);
  setgrstatusfunc(&quietstatus);
  threadconfig = o.threads;
  threadconfigset = 1;
  if (o.form == benchform::product)
    return runproductform(o);

  // The instances, as read from their own files.
  std::vector<benchinstance> problems;
  std::map<std::string, std::pair<uint32_t, uint32_t>> known;
  std::string error;
  if (!o.knownfile.empty() && !readknowncsv(o.knownfile, known, error)) {
    std::fprintf(stderr, "kvbench: %s\n", error.c_str());
    return 2;
  }
  for (const std::string& file : o.files) {
    if (o.line) {
      benchinstance line;
      if (!readalb(file, line, error)) {
        std::fprintf(stderr, "kvbench: %s\n", error.c_str());
        return 2;
      }
      auto found = known.find(line.name);
      if (found != known.end()) {
        line.known = found->second.first;
        line.lowerbound = found->second.second;
      }
      problems.push_back(std::move(line));
    } else if (!readorlibrary(file, problems, error)) {
      std::fprintf(stderr, "kvbench: %s\n", error.c_str());
      return 2;
    }
  }

  // The engine with the layer's classes.
  layerkind kind = o.form == benchform::salbp  ? layerkind::linebalancing
                   : o.form == benchform::mplb ? layerkind::multiproduct
                                               : layerkind::binpacking;
  if (!layerstartup(kind, 32)) {
    std::fprintf(stderr, "kvbench: the engine could not be started\n");
    return 2;
  }
  char folder[] = "/tmp/kvbench.XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    std::fprintf(stderr, "kvbench: no temporary folder\n");
    layercleanup();
    return 2;
  }

  // The runs.
  uint32_t invalid = 0, atknown = 0, withknown = 0;
  double gapsum = 0.0;
  runtotals totals;
  for (const benchinstance& problem : problems) {
    outcome r = runinstance(problem, o, folder);
    std::printf("%s known=%u found=%u gen=%u evals=%u ms=%.0f threads=%u", problem.name.c_str(), r.known, r.found,
                r.generation, r.evaluations, r.ms, o.threads);
    if (!r.invalid.empty()) {
      std::printf(" INVALID: %s", r.invalid.c_str());
      ++invalid;
    }
    std::printf("\n");
    std::fflush(stdout);
    if (r.invalid.empty() && r.known != 0) {
      ++withknown;
      atknown += r.found <= r.known ? 1 : 0;
      gapsum += 100.0 * (static_cast<double>(r.found) - r.known) / r.known;
    }
    totals.add(r);
  }
  std::printf("summary instances=%zu atknown=%u/%u meangap=%.3f%% medianms=%.0f worstms=%.0f evals/s=%.0f "
              "threads=%u invalid=%u\n",
              problems.size(), atknown, withknown, withknown != 0 ? gapsum / withknown : 0.0, median(totals.times),
              totals.worstms(), totals.evalspersecond(), o.threads, invalid);

  if (o.profile)
    printprofile(totals.stepseconds, totals.stepcpuseconds, o.threads);

  layercleanup();
  delete orgfile;
  orgfile = nullptr;
  mplbdata.clear();
  std::free(lineresult);
  std::filesystem::remove_all(folder);
  return invalid != 0 ? 1 : 0;
}
