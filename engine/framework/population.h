#ifndef KV_ENGINE_FRAMEWORK_POPULATION_H
#define KV_ENGINE_FRAMEWORK_POPULATION_H

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "engine/framework/jobrecord.h"

class FITTYPE;
class individual;
class instance;
class qngathread;
class qngatracelock;
class timerclock;
class tracetouches;
struct threaddatatype;

namespace kvp {
class AutoResetEvent;
class DoneQueue;
}

/// Largest population: job indices and trace entries are 16-bit numbers.
inline constexpr uint32_t largestpopulation = 0xFFFE;

/// The population of fixed size that drives the search.
///
/// One generation (`generationstep`), on the master (the run thread):
///
///     resume an interrupted phase, or start: abort? -> -1
///     P/8 random members invert their group order
///     rank the members by random pairwise tournaments
///     crossover: rank t (t < e = P/2) mates a random partner of rank < e;
///         the children overwrite ranks P-1-2t and P-2-2t      (phase 3)
///     mutate members equal in genotype to a better-ranked one,
///     strongly mutate over-used or traced members               (phase 5)
///     mutate member j when the duplicate test over members
///         0 to j-2 (member 1: over all) or the trace refuses it (phase 6)
///     evaluate every dirty member                               (phase 7)
///     the generation's best goes to rank 0; a new best is copied into
///     the best copy and the age restarts, else the age grows
///
/// Crossover, mutation and evaluation are jobs that the dispatcher hands to
/// the worker threads or runs on the master; each carries a seed drawn from
/// `randseed`, so a job computes the same on any thread.
///
/// Shared fields: the counters below are atomic because jobs count on the
/// workers. While workers run a dispatch, the jobs' duplicate tests compare
/// with the members as the dispatch found them (`phaseview`): a member no
/// job of the dispatch rewrites is only read, a rewritten one is seen
/// through its phase copy, made once under the member's lock (by the first
/// comparison that needs it, else when its job puts the result in). The trace is
/// only read then; the LRU moves the jobs ask for are made after the
/// dispatch, in job order (`touches`). So the outcome of a dispatch does not
/// depend on which job ran first or on which thread. Everything else is
/// touched by the master only.
class population {
public:
  qngatracelock* tracelock = nullptr; ///< guards the trace table
  uint8_t interruptedphase = 0;       ///< dispatch phase at which the last step was interrupted
  individual** indis = nullptr;       ///< the P members, then the W work individuals
  individual** auxindis = nullptr;    ///< auxiliary individuals (none in this system)
  uint32_t nbrauxindis = 0;
  uint32_t W = 0;                     ///< work individuals
  FITTYPE* scratchfit = nullptr;
  FITTYPE* genbestfit = nullptr;      ///< the current generation's best score
  FITTYPE* prevbestfit = nullptr;     ///< the previous generation's best score
  FITTYPE* medianfit = nullptr;
  int32_t statistics = 0;
  uint8_t* membermarks = nullptr;     ///< bit 0: crossover child of this generation
  individual* bestcopy = nullptr;     ///< the all-time best (the start-up's template)
  individual* mastercopy1 = nullptr;  ///< made only when the master works
  individual* mastercopy2 = nullptr;
  individual* solution2output = nullptr; ///< what the save operations write
  std::atomic<uint32_t> age{0};       ///< generations since the best changed genotype
  int32_t stalecount = 0;             ///< generations since the last new best
  std::atomic<uint32_t> evaluations{0};
  uint32_t bestfoundtime = 0;         ///< run clock (ms) when the best was found
  uint32_t bestfoundevals = 0;
  uint32_t bestfoundgen = 0;
  std::atomic<uint32_t> childrenmade{0};
  std::atomic<uint32_t> childrenbetter{0};
  std::atomic<uint32_t> childrenworse{0};
  FITTYPE** memberscores = nullptr;   ///< P scores for sorting
  uint32_t* tournamentlist = nullptr;
  uint32_t initdone = 0;              ///< initialisation progress
  uint32_t inittotal = 0;

  // Table of evaluated genotypes (trace): S buckets and S entries, each with
  // a hash, the next entry of its bucket and a genotype code, on an LRU list.
  uint32_t tracesize = 0;             ///< S
  uint32_t traceentrysize = 0;        ///< bytes one entry counts for in the budget
  uint32_t tracecodewords = 0;        ///< 16-bit words of one genotype code
  uint16_t* tracebuckets = nullptr;
  uint32_t* tracehashes = nullptr;
  uint16_t* tracenext = nullptr;
  uint16_t* tracecodes = nullptr;
  uint16_t* lrunext = nullptr;
  uint16_t* lruprevious = nullptr;
  uint16_t lruhead = 0xFFFF;
  uint16_t lrutail = 0xFFFF;
  uint32_t tracefree = 0;             ///< entries never used yet
  uint8_t traceon = 0;

  instance* inst = nullptr;
  uint32_t* qualityorder = nullptr;   ///< best first
  uint32_t* ranking = nullptr;        ///< by tournament rank
  uint32_t P = 0;
  std::atomic<int32_t> generation{0};
  int32_t genthisrun = 0;
  timerclock* runclock = nullptr;
  timerclock* initclock = nullptr;
  std::atomic<int32_t> maxage{100};
  std::atomic<int32_t> curmaxage{100};
  std::atomic<int32_t> genstep{1000000};
  uint8_t stoponbench = 0;
  const char* popfilename = "qngapop.pop";
  const char* popbackupname = "qngapopb.pop";
  jobrecord* jobs = nullptr;
  uint16_t nbrjobs = 0;
  uint8_t masterworks = 0;
  uint32_t workerthreads = 0;
  uint32_t runningworkers = 0;
  uint32_t firstmemberid = 0;         ///< identity number of member 0
  uint8_t* jobmarks = nullptr;
  threaddatatype* masterrecord = nullptr;
  individual* displayindis[10] = {};

  // Worker threads and the job dispatcher.
  qngathread** threads = nullptr;
  std::atomic<jobrecord*>* jobslots = nullptr; ///< one per worker, null = free
  kvp::AutoResetEvent* startevents = nullptr;
  kvp::DoneQueue* donequeue = nullptr;
  jobrecord** inflight = nullptr;
  uint8_t* available = nullptr;
  threaddatatype** workerrecords = nullptr;
  uint8_t interrupted = 0;
  /// Held by the thread-control calls (suspend, resume, priority) while they
  /// walk the threads, and by `stopslaves` while it marks them stopping.
  std::mutex threadcontrol;
  bool stoppingthreads = false; ///< guarded by `threadcontrol`

  /// With workers: one copy per member, each the member as the running
  /// dispatch found it once a comparison needs that or its job puts its
  /// result in.
  individual** phasecopies = nullptr;
  std::atomic<uint8_t> phaseviews{0}; ///< a dispatch with workers runs
  tracetouches* touches = nullptr;    ///< LRU moves asked for by jobs on workers
  std::atomic<uint8_t> claimsopen{0}; ///< threads may take the next pending job
  std::atomic<uint32_t> claimcursor{0}; ///< where the next search for a pending job starts
  uint16_t* claimorder = nullptr;       ///< the jobs in the order threads take them, longest expected first

  // Run control.
  uint8_t instancestate = 0;   ///< 0 none, 1 loaded, 2 prepared, 3 a run ended
  uint8_t instancefromfile = 0;
  uint8_t stopreported = 0;    ///< a met stop condition no longer ends the run
  uint8_t agelimitwaived = 0;
  uint8_t improved = 0;
  int32_t savemarkers[2] = {-1, -1};
  uint8_t resultssaved = 0;
  uint8_t samegenotypebest = 0;
  uint8_t bestmutated = 0;
  int32_t closereason = 0;
  intptr_t closevalue = 0;
  uint32_t runseed = 0;
  char popname[1025] = {};
  intptr_t hostdata = 0;       ///< line data handed in by `Optimize`
  uint8_t linefreed = 0;       ///< the host freed the data of the line prepared (`freedata4ext`)
  std::atomic<uint32_t> timelimit{0}; ///< maximum run time in ms of the run clock; 0 none
  uint32_t genstepcounter = 0;

  population(individual* templ, uint32_t size, int32_t statistics, uint32_t auxcount);
  ~population();
  population(const population&) = delete;
  population& operator=(const population&) = delete;

  individual* member(uint32_t index) const;
  /// The member that holds `rank` in the tournament ranking.
  individual* atrank(uint32_t rank) const;
  void swapranks(uint32_t a, uint32_t b);

  void sortpopulation();
  void tournamentorder(uint32_t count);
  int32_t isuniqueindi(individual* x, uint32_t n);
  /// Member `index` as the running dispatch found it: the member itself
  /// when no job of the dispatch rewrites it, else its phase copy (made now
  /// under the member's lock when its job has not put its result in yet).
  individual* phaseview(uint32_t index);
  /// With workers: member `index` takes its job's result from the work
  /// individual `work`, under the member's lock. When no comparison has
  /// needed the member as the dispatch found it yet, that goes into its
  /// phase copy first. Each move is an exchange where the class can trade
  /// (`exchangeindi`), else a copy; `work` is left with scrap.
  void takejobresult(uint32_t index, individual* work);
  void tracestore(individual* x);
  void inittrace();
  /// Moves trace entry `entry` to the front of the LRU list (trace lock held
  /// by the caller while workers run).
  void touchtrace(uint16_t entry);
  /// The trace entry holding x's genotype, or 0xFFFF.
  uint16_t findtrace(individual* x);
  void freetrace();
  /// x's genotype hash, computed (and counted) when dirty.
  uint32_t tracehashof(individual* x);
  void setbest(uint32_t member);
  /// One generation; 1 a new best, 0 none (or the best only improved its
  /// score), -1 interrupted or aborted.
  int32_t generationstep(bool quiet);
  /// Empties the job list and the job marks.
  void clearjobs();
  /// Appends a pending job for member `subject` with a seed drawn from
  /// `randseed`, and marks the member.
  void addjob(uint16_t code, uint32_t subject);
  /// Binds x to the master's thread and record (worker 1's when the master
  /// does not work).
  void bindtomaster(individual* x);
  void showpop();
};

#endif
