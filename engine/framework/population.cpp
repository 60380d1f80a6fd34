#include "engine/framework/population.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/api/callbacks.h"
#include "engine/api/channels.h"
#include "engine/api/fatal.h"
#include "engine/api/runflags.h"
#include "engine/framework/fitness.h"
#include "engine/framework/dispatch.h"
#include "engine/framework/dispatchprofile.h"
#include "engine/framework/fpuenv.h"
#include "engine/framework/generalsync.h"
#include "engine/framework/globals.h"
#include "engine/framework/individual.h"
#include "engine/framework/instance.h"
#include "engine/framework/qmapplic.h"
#include "engine/framework/qngathrd.h"
#include "engine/framework/randomstate.h"
#include "engine/framework/roundup16.h"
#include "engine/framework/threaddata.h"
#include "engine/framework/timerclock.h"
#include "engine/framework/tracetouches.h"

namespace {

[[noreturn]] void lowmemory(uint32_t step)
{
  showmsg(-1, "Low memory %u.\n", step);
  hostcall(closehelpfunc)();
  fatalexit(-1);
}

template <typename T>
T* allocate(size_t count, uint32_t step)
{
  T* block = new (std::nothrow) T[count > 0 ? count : 1]();
  if (block == nullptr)
    lowmemory(step);
  return block;
}

individual* makeindividual(individual* templ, uint32_t step)
{
  individual* made = templ->create();
  if (made == nullptr)
    lowmemory(step);
  return made;
}

// Asks for a worker count until the answer is 0 to 64; a cancelled prompt
// keeps the master alone.
uint32_t askthreadconfig()
{
  for (;;) {
    showmsg(-1, "%u threads at most, please.", static_cast<unsigned>(maxworkerthreads));
    char answer[256] = {};
    if (hostcall(gettextfunc)("Number of threads to run:", answer) == 0)
      return 1;
    char* end = nullptr;
    long workers = std::strtol(answer, &end, 10);
    if (end != answer && workers >= 0 && workers <= maxworkerthreads)
      return static_cast<uint32_t>(workers) * 10;
  }
}

} // namespace

population::population(individual* templ, uint32_t size, int32_t stats, uint32_t auxcount)
    : statistics(stats)
{
  // The calling thread's floating-point environment, and the system line.
  initfpu();
  if (gaapplication != nullptr && gaapplication->reportos != 0)
    txtwrite(0, "Linux %u.%u\n", gaapplication->osmajor, gaapplication->osminor);

  // Threads: the configuration, checked.
  if (threadconfigset == 0) {
    threadconfig = 1;
    threadconfigset = 1;
  }
  if (threadconfig / 10 > static_cast<uint32_t>(maxworkerthreads))
    threadconfig = askthreadconfig();
  workerthreads = threadconfig / 10;
  masterworks = (threadconfig % 10 != 0 || workerthreads == 0) ? 1 : 0;

  // Sizes.
  P = presetpopsize != 0 ? presetpopsize : size;
  if (P > largestpopulation) {
    txtwrite(stylered, "Population size %u reduced to %u.\n", P, largestpopulation);
    P = largestpopulation;
  }
  templ->pop = this;
  uint32_t perthread = templ->nbrworkindis();
  W = perthread * (workerthreads + 1);

  // Output copy, working scores, job list and marks.
  solution2output = makeindividual(templ, 1);
  solution2output->pop = this;
  scratchfit = fittemplate->create();
  genbestfit = fittemplate->create();
  prevbestfit = fittemplate->create();
  medianfit = fittemplate->create();
  if (scratchfit == nullptr || genbestfit == nullptr || prevbestfit == nullptr || medianfit == nullptr)
    lowmemory(2);
  jobs = allocate<jobrecord>(P, 3);
  jobmarks = allocate<uint8_t>(P, 3);
  membermarks = allocate<uint8_t>(P, 3);
  claimorder = allocate<uint16_t>(P, 3);

  // Members and work individuals; the master's own work individuals only
  // when the master works.
  indis = allocate<individual*>(P + W, 4);
  for (uint32_t i = 0; i < P + W; ++i) {
    if (i >= P && i < P + perthread && masterworks == 0)
      continue;
    indis[i] = makeindividual(templ, 5);
    indis[i]->pop = this;
    if (i < P)
      indis[i]->memberflag = 1;
  }
  if (masterworks == 0 && perthread > 0)
    txtwrite(0, "%u master's idle indi(s) left unallocated.\n", perthread);
  firstmemberid = P > 0 ? indis[0]->id : 0;
  nbrauxindis = auxcount;
  if (auxcount > 0) {
    auxindis = allocate<individual*>(auxcount, 6);
    for (uint32_t i = 0; i < auxcount; ++i) {
      auxindis[i] = makeindividual(templ, 6);
      auxindis[i]->pop = this;
      auxindis[i]->threadnbr = 0;
    }
  }
  if (workerthreads > 0) {
    phasecopies = allocate<individual*>(P, 7);
    for (uint32_t i = 0; i < P; ++i) {
      phasecopies[i] = makeindividual(templ, 7);
      phasecopies[i]->pop = this;
    }
    touches = new (std::nothrow) tracetouches(workerthreads);
    if (touches == nullptr)
      lowmemory(7);
  }
  if (masterworks != 0) {
    mastercopy1 = makeindividual(templ, 7);
    mastercopy2 = makeindividual(templ, 7);
    mastercopy1->pop = this;
    mastercopy2->pop = this;
  }

  // Orders and member scores.
  tournamentlist = allocate<uint32_t>(P, 8);
  qualityorder = allocate<uint32_t>(P, 8);
  ranking = allocate<uint32_t>(P, 8);
  memberscores = allocate<FITTYPE*>(P, 8);
  for (uint32_t i = 0; i < P; ++i) {
    qualityorder[i] = i;
    ranking[i] = i;
    memberscores[i] = fittemplate->create();
    if (memberscores[i] == nullptr)
      lowmemory(8);
  }

  // Limits, the trace lock, display individuals and clocks.
  bestcopy = templ;
  tracelock = new qngatracelock(this);
  for (individual*& shown : displayindis)
    shown = bestcopy;
  runclock = new timerclock;
  initclock = new timerclock;
  if (tracememory == 0)
    tracememory = 10;
}

population::~population()
{
  instanceready = 0;
  // The application object outlives the population; it keeps no dangling links.
  if (gaapplication != nullptr && gaapplication->pop == this) {
    gaapplication->pop = nullptr;
    gaapplication->inst = nullptr;
    gaapplication->bestcopy = nullptr;
  }
  if (bestcopy != nullptr)
    bestcopy->popclosing();
  ParEpilogue(this);
  delete tracelock;
  freetrace();
  for (uint32_t i = 0; i < P; ++i)
    memberscores[i]->destroy();
  delete[] memberscores;
  delete[] tournamentlist;
  delete[] qualityorder;
  delete[] ranking;
  if (mastercopy1 != nullptr)
    mastercopy1->destroy();
  if (mastercopy2 != nullptr)
    mastercopy2->destroy();
  for (uint32_t i = 0; i < nbrauxindis; ++i)
    auxindis[i]->destroy();
  delete[] auxindis;
  for (uint32_t i = 0; i < P + W; ++i)
    if (indis[i] != nullptr)
      indis[i]->destroy();
  delete[] indis;
  if (phasecopies != nullptr)
    for (uint32_t i = 0; i < P; ++i)
      phasecopies[i]->destroy();
  delete[] phasecopies;
  delete touches;
  scratchfit->destroy();
  genbestfit->destroy();
  prevbestfit->destroy();
  medianfit->destroy();
  solution2output->destroy();
  delete[] jobs;
  delete[] jobmarks;
  delete[] membermarks;
  delete[] claimorder;
  freeallclocks();
  runclock = nullptr;
  initclock = nullptr;
  if (bestcopy != nullptr && bestcopy->pop == this)
    bestcopy->pop = nullptr;
  if (gapopulation == this)
    gapopulation = nullptr;
}

individual* population::member(uint32_t index) const { return indis[index]; }

individual* population::atrank(uint32_t rank) const { return indis[ranking[rank]]; }

void population::swapranks(uint32_t a, uint32_t b)
{
  uint32_t kept = ranking[a];
  ranking[a] = ranking[b];
  ranking[b] = kept;
}

void population::sortpopulation()
{
  for (uint32_t i = 0; i < P; ++i)
    memberscores[i]->assign(indis[i]->getfitness());
  // A stable insertion sort, best first; among equal scores the member with
  // the higher index comes first. `isbetter` alone decides, so a score
  // class with a tolerance cannot break the order.
  for (uint32_t i = 0; i < P; ++i)
    qualityorder[i] = P - 1 - i;
  for (uint32_t i = 1; i < P; ++i) {
    uint32_t moving = qualityorder[i];
    uint32_t j = i;
    while (j > 0 && memberscores[moving]->isbetter(memberscores[qualityorder[j - 1]])) {
      qualityorder[j] = qualityorder[j - 1];
      --j;
    }
    qualityorder[j] = moving;
  }
}

void population::tournamentorder(uint32_t count)
{
  uint32_t left = count == 0 || count > P ? P : count;
  if (left == 0)
    return;
  std::memcpy(tournamentlist, ranking, left * sizeof(uint32_t));
  uint32_t first = tournamentlist[0];
  uint32_t nextrank = left - 1;
  while (left > 1) {
    uint32_t a = randbelow(randseed, left);
    uint32_t b = randbelow(randseed, left);
    if (a == b)
      b = b == 0 ? 1 : b - 1;
    FITTYPE* scorea = indis[tournamentlist[a]]->getfitness();
    FITTYPE* scoreb = indis[tournamentlist[b]]->getfitness();
    uint32_t loser = scorea->isbetter(scoreb) ? b : a;
    ranking[nextrank--] = tournamentlist[loser];
    std::memmove(tournamentlist + loser, tournamentlist + loser + 1, (left - 1 - loser) * sizeof(uint32_t));
    --left;
  }
  uint32_t winner = tournamentlist[0];
  ranking[0] = winner;
  if (winner != first) {
    // The member that held rank 0 keeps it; the winner takes its place.
    for (uint32_t r = 1; r < P; ++r)
      if (ranking[r] == first) {
        ranking[r] = winner;
        break;
      }
    ranking[0] = first;
  }
}

namespace {

// The genotype comparisons of the duplicate tests. When the layer's
// comparison starts with the genotype hashes (`hashfirst`), a pair whose
// hashes differ is told apart here without it (its virtual call and type
// check). Such a pair still counts as the comparison and hash mismatch it
// is, added to the shared counters once when the test ends rather than once
// a pair, since workers count there at the same time.
class genotypetally {
public:
  explicit genotypetally(population* pop) : pop_(pop) {}
  ~genotypetally()
  {
    if (told_ == 0)
      return;
    genotypecomparisons.fetch_add(told_, std::memory_order_relaxed);
    hashmismatches.fetch_add(told_, std::memory_order_relaxed);
  }
  genotypetally(const genotypetally&) = delete;
  genotypetally& operator=(const genotypetally&) = delete;

  /// a->samegenotype(b); the hashes are made in the order that call makes them.
  bool same(individual* a, individual* b)
  {
    if (a->hashfirst == 0 || b->hashfirst == 0)
      return a->samegenotype(b);
    uint32_t ha = pop_->tracehashof(a);
    uint32_t hb = pop_->tracehashof(b);
    if (ha != hb) {
      ++told_;
      return false;
    }
    return a->samegenotype(b);
  }

private:
  population* pop_;
  unsigned long told_ = 0;
};

} // namespace

int32_t population::isuniqueindi(individual* x, uint32_t n)
{
  genotypetally tally(this);
  uint32_t count = n == 0 || n > P ? P : n;
  bool views = phaseviews.load(std::memory_order_acquire) != 0;
  for (uint32_t i = 0; i < count; ++i) {
    individual* m = indis[i];
    // The individual itself, and the member it stands in for, are no rivals.
    if (m == x || (x->sourceid >= 0 && m->id == static_cast<uint32_t>(x->sourceid)))
      continue;
    if (views) {
      // Workers run: the member as the dispatch found it, which no job
      // writes while the dispatch runs.
      m = phaseview(i);
    } else if (x->threadnbr == 0 && m->jobcopy.load(std::memory_order_relaxed) != nullptr) {
      // A job the master runs alone works on the member itself; its copy
      // from before the job stands in for it.
      m = m->jobcopy.load(std::memory_order_relaxed);
    }
    if (tally.same(m, x))
      return x->getfitness()->isbetter(m->getfitness()) ? x->keepduplicate(m) : 0;
  }
  if (traceon == 0)
    return 1;
  uint16_t found = findtrace(x);
  if (found == 0xFFFF)
    return 1;
  if (!views || !touches->note(x->threadnbr, found)) {
    if (runningworkers > 0)
      synctouch(tracelock, found);
    else
      touchtrace(found);
  }
  return x->getfitness()->isbetter(bestcopy->getfitness()) ? x->keepduplicate(nullptr) : 0;
}

namespace {

// Under member m's lock: m as the dispatch found it goes into its phase copy
// `copy`, once. `trade` when m's own contents may go with it (its job's
// result comes in next). Returns the phase copy.
individual* keepphasecopy(individual* m, individual* copy, bool trade)
{
  individual* before = m->jobcopy.load(std::memory_order_relaxed);
  if (before != nullptr)
    return before;
  if (!trade || !copy->exchangeindi(m))
    copy->copyindi(m);
  m->jobcopy.store(copy, std::memory_order_release);
  return copy;
}

} // namespace

individual* population::phaseview(uint32_t index)
{
  individual* m = indis[index];
  if (jobmarks[index] == 0)
    return m;
  individual* before = m->jobcopy.load(std::memory_order_acquire);
  if (before != nullptr)
    return before;
  // Its job has not put its result in: the member is still as the
  // dispatch found it. The copy is made once, under its lock.
  syncscope scope(m->lock);
  return keepphasecopy(m, phasecopies[index], false);
}

void population::takejobresult(uint32_t index, individual* work)
{
  individual* m = indis[index];
  syncscope scope(m->lock);
  keepphasecopy(m, phasecopies[index], true);
  if (!m->exchangeindi(work))
    m->copyindi(work);
}

uint32_t population::tracehashof(individual* x)
{
  if (x->hashdirty != 0) {
    hashcomputations.fetch_add(1, std::memory_order_relaxed);
    x->hash = x->genotypehash();
    x->hashdirty = 0;
  }
  return x->hash;
}

uint16_t population::findtrace(individual* x)
{
  uint32_t h = tracehashof(x);
  for (uint16_t e = tracebuckets[h % tracesize]; e != 0xFFFF; e = tracenext[e])
    if (tracehashes[e] == h && x->samegenotypecode(tracecodes + static_cast<size_t>(e) * tracecodewords))
      return e;
  return 0xFFFF;
}

void population::touchtrace(uint16_t entry)
{
  if (lruhead == entry)
    return;
  // Unlink (a fresh entry is on no list yet).
  if (lruprevious[entry] != 0xFFFF)
    lrunext[lruprevious[entry]] = lrunext[entry];
  if (lrunext[entry] != 0xFFFF)
    lruprevious[lrunext[entry]] = lruprevious[entry];
  if (lrutail == entry)
    lrutail = lruprevious[entry];
  // Push at the front.
  lruprevious[entry] = 0xFFFF;
  lrunext[entry] = lruhead;
  if (lruhead != 0xFFFF)
    lruprevious[lruhead] = entry;
  lruhead = entry;
  if (lrutail == 0xFFFF)
    lrutail = entry;
}

void population::tracestore(individual* x)
{
  if (traceon == 0)
    return;
  uint16_t found = findtrace(x);
  if (found != 0xFFFF) {
    touchtrace(found);
    return;
  }
  uint32_t h = x->hash;
  uint16_t entry;
  if (tracefree > 0) {
    entry = static_cast<uint16_t>(--tracefree);
  } else {
    entry = lrutail;
    uint32_t bucket = tracehashes[entry] % tracesize;
    if (tracebuckets[bucket] == entry) {
      tracebuckets[bucket] = tracenext[entry];
    } else {
      for (uint16_t e = tracebuckets[bucket]; e != 0xFFFF; e = tracenext[e])
        if (tracenext[e] == entry) {
          tracenext[e] = tracenext[entry];
          break;
        }
    }
  }
  tracehashes[entry] = h;
  x->encodegenotype(tracecodes + static_cast<size_t>(entry) * tracecodewords);
  tracenext[entry] = tracebuckets[h % tracesize];
  tracebuckets[h % tracesize] = entry;
  touchtrace(entry);
}

void population::freetrace()
{
  delete[] tracebuckets;
  delete[] tracehashes;
  delete[] tracenext;
  delete[] tracecodes;
  delete[] lrunext;
  delete[] lruprevious;
  tracebuckets = nullptr;
  tracehashes = nullptr;
  tracenext = nullptr;
  tracecodes = nullptr;
  lrunext = nullptr;
  lruprevious = nullptr;
  tracesize = 0;
  traceon = 0;
}

void population::inittrace()
{
  freetrace();
  if (inst == nullptr || !inst->usetrace())
    return;
  traceentrysize = roundup16(inst->codesize + 11);
  tracecodewords = (inst->codesize + 1) / 2;
  for (uint32_t budget = tracememory; budget > 0; --budget) {
    uint64_t size = static_cast<uint64_t>(budget) * 1048576u / (traceentrysize + 12);
    if (size > 65535)
      size = 65535;
    // A table of no entry would be searched modulo 0: the trace stays off.
    if (size == 0)
      return;
    tracesize = static_cast<uint32_t>(size);
    tracebuckets = new (std::nothrow) uint16_t[tracesize];
    tracehashes = new (std::nothrow) uint32_t[tracesize];
    tracenext = new (std::nothrow) uint16_t[tracesize];
    tracecodes = new (std::nothrow) uint16_t[static_cast<size_t>(tracesize) * tracecodewords];
    lrunext = new (std::nothrow) uint16_t[tracesize];
    lruprevious = new (std::nothrow) uint16_t[tracesize];
    if (tracebuckets != nullptr && tracehashes != nullptr && tracenext != nullptr && tracecodes != nullptr &&
        lrunext != nullptr && lruprevious != nullptr)
      break;
    freetrace();
  }
  if (tracesize == 0)
    return;
  for (uint32_t i = 0; i < tracesize; ++i) {
    tracebuckets[i] = 0xFFFF;
    tracenext[i] = 0xFFFF;
    lrunext[i] = 0xFFFF;
    lruprevious[i] = 0xFFFF;
  }
  lruhead = 0xFFFF;
  lrutail = 0xFFFF;
  tracefree = tracesize;
  traceon = 1;
}

void population::setbest(uint32_t index)
{
  individual* m = indis[index];
  bestcopy->copyasbest(m);
  bestcopy->stopflag = m->stopflag;
  if (m->stopflag != 0 || solution2output->stopflag == 0) {
    solution2output->copyindi(m);
    solution2output->stopflag = m->stopflag;
  }
}

void population::showpop()
{
  sortpopulation();
  if (bestcopy->graphic != 0 && askyn(-1, "In graphic mode?")) {
    hostcall(popdisplayfunc)(static_cast<int32_t>(P));
    return;
  }
  if (P > 0 && !indis[qualityorder[0]]->samegenotype(bestcopy)) {
    txtwrite(0x17F7F00, "All-time best:\n");
    bestcopy->printpopline(-1);
    txtwrite(0, "\n");
  }
  txtwrite(0x17F7F00, "Current population in decreasing quality:\n");
  for (uint32_t r = 0; r < P; ++r) {
    indis[qualityorder[r]]->printpopline(static_cast<int32_t>(r));
    txtwrite(0, "\n");
  }
}

// ---------------------------------------------------------------------------
// The generation step.

namespace {

// Interrupted phases and the step each resumes at.
enum phasenumber : uint8_t { phasecrossover = 3, phasemutation = 5, phasediversity = 6, phaseevaluation = 7 };

bool stoppingnow() { return abortflag.load() != 0 || fastabortflag.load() != 0; }

// The run clock of one generation step: resumed when the step starts and
// paused again however the step ends, so that the time between two steps
// is never counted.
class steptime {
public:
  explicit steptime(timerclock* clock) : clock_(clock) { clock_->resumeclock(); }
  ~steptime() { pause(); }
  steptime(const steptime&) = delete;
  steptime& operator=(const steptime&) = delete;

  void pause()
  {
    if (running_)
      clock_->pauseclock();
    running_ = false;
  }

private:
  timerclock* clock_;
  bool running_ = true;
};

} // namespace

void population::clearjobs()
{
  nbrjobs = 0;
  std::memset(jobmarks, 0, P);
}

void population::addjob(uint16_t code, uint32_t subject)
{
  jobrecord& job = jobs[nbrjobs++];
  job.code = code;
  job.subject = static_cast<uint16_t>(subject);
  job.second = 0;
  job.parent1 = 0;
  job.parent2 = 0;
  job.worker = -1;
  job.seed = randdraw(randseed);
  job.state.store(jobpending);
  jobmarks[subject] = 1;
}

void population::bindtomaster(individual* x)
{
  if (masterworks != 0 || runningworkers == 0) {
    x->threadnbr = 0;
    x->bindthreaddata(masterrecord);
  } else {
    x->threadnbr = 1;
    x->bindthreaddata(workerrecords[0]);
  }
}

int32_t population::generationstep(bool quiet)
{
  uint8_t resumeat = 0;
  // Resume an interrupted step, or start a new one.
  if (interruptedphase != 0) {
    if (abortpending.exchange(0) != 0)
      return -1;
    resumeat = interruptedphase;
    interruptedphase = 0;
  } else if (abortpending.exchange(0) != 0 || stoppingnow()) {
    return -1;
  }
  steptime timing(runclock);
  profilelap lap;
  if (resumeat == 0) {
    bestcopy->startgeneration();
    samegenotypebest = 0;
    bestmutated = 0;
  }

  if (resumeat == 0) {
    // Inversion of P/8 random members.
    if (!quiet)
      bestcopy->workwrite("** Inv");
    for (uint32_t i = 0; i < P / 8; ++i) {
      individual* m = indis[randbelow(randseed, P)];
      bindtomaster(m);
      *m->randstate = randdraw(randseed);
      m->claimthreaddata();
      m->invert();
    }
    lap.to(pieceinvert);

    // Ranking.
    inst->aftergeneration(this);
    tournamentorder(0);
    for (uint32_t i = 0; i < P; ++i)
      membermarks[i] &= ~1u;
    lap.to(piecerank);

    // Crossover: children of the best ranks replace the lowest ranks.
    clearjobs();
    if (P >= 4) {
      if (!quiet)
        bestcopy->workwrite("** Cross");
      uint32_t e = static_cast<uint32_t>(static_cast<float>(P / 2) * crossoverrate);
      for (uint32_t t = 0; static_cast<int64_t>(2 * t + 2) < static_cast<int64_t>(P) - 1 - 2 * t && t < e; ++t) {
        individual* first = atrank(t);
        uint32_t partner = 0;
        bool accepted = false;
        for (uint32_t tries = 0; tries < 2 * P && !accepted; ++tries) {
          partner = randbelow(randseed, e);
          accepted = partner != t && first->acceptmate(atrank(partner));
        }
        if (!accepted) {
          txtwrite(0x7F, "No mate for ");
          first->printgroups();
          txtwrite(0, "\n");
        }
        uint32_t child1 = ranking[P - 1 - 2 * t];
        uint32_t child2 = ranking[P - 2 - 2 * t];
        if (traceon != 0) {
          tracestore(indis[child1]);
          tracestore(indis[child2]);
        }
        // Jobs only read their parents: the hashes they may copy are
        // computed now, before any job runs.
        tracehashof(first);
        tracehashof(atrank(partner));
        addjob(jobcrossover, child1);
        jobrecord& job = jobs[nbrjobs - 1];
        job.second = static_cast<uint16_t>(child2);
        job.parent1 = static_cast<uint16_t>(ranking[t]);
        job.parent2 = static_cast<uint16_t>(ranking[partner]);
        jobmarks[child2] = 1;
        membermarks[child1] |= 1;
        membermarks[child2] |= 1;
      }
    }
    lap.to(piececrossover);
  }
  if (resumeat == 0 || resumeat == phasecrossover) {
    int32_t dispatched = nbrjobs > 0 ? dispatchjobs(this, phasecrossover) : -1;
    lap.restart();
    // After the crossovers.
    if (fastabortflag.load() != 0)
      return 0;
    if (dispatched == 0 || interrupted != 0)
      return -1;

    // Duplicates of better-ranked members are mutated.
    clearjobs();
    genotypetally tally(this);
    for (uint32_t j = 2; j < P; ++j) {
      if (stoppingnow())
        return -1;
      uint32_t index = ranking[j];
      if (jobmarks[index] != 0)
        continue;
      for (uint32_t r = 1; r < j; ++r)
        if (tally.same(atrank(r), indis[index])) {
          if (traceon != 0 && (membermarks[index] & 1) == 0)
            tracestore(indis[index]);
          addjob(jobmutate, index);
          break;
        }
    }
    lap.to(piecedups);

    // Strong mutation of over-used or already traced members.
    if (!quiet)
      bestcopy->workwrite("** MuFresh");
    uint32_t from = generation - static_cast<int32_t>(atrank(0)->genstamp) > 40 ? 0 : 1;
    for (uint32_t r = from; r < P; ++r) {
      uint32_t index = ranking[r];
      if (jobmarks[index] != 0)
        continue;
      individual* m = indis[index];
      if (m->parentuse < 7.0f && isuniqueindi(m, 0) != 0)
        continue;
      if (traceon != 0 && (membermarks[index] & 1) == 0)
        tracestore(m);
      addjob(jobstrongmutate, index);
      if (r == 0)
        bestmutated = 1;
    }
    lap.to(piecestrong);
  }
  if (resumeat == 0 || resumeat == phasecrossover || resumeat == phasemutation) {
    // Both kinds of mutation together.
    if (nbrjobs > 0 && stoppingnow()) {
      interruptedphase = phasemutation;
      return -1;
    }
    if (nbrjobs > 0 && dispatchjobs(this, phasemutation) == 0)
      return -1;
    lap.restart();

    // Parent diversity: member j is tested against the first j - 1
    // members (0 to j - 2; a count of 0 for member 1 means all of them) and
    // the trace, and mutated when refused.
    clearjobs();
    for (uint32_t j = P; j-- > 1;) {
      if (stoppingnow())
        return -1;
      if (j == ranking[0])
        continue;
      if (isuniqueindi(indis[j], j - 1) == 0)
        addjob(jobmutate, j);
    }
    if (nbrjobs > 0 && !quiet)
      bestcopy->workwrite("** ParDivers");
    lap.to(piecediversity);
  }
  if (resumeat == 0 || resumeat == phasecrossover || resumeat == phasemutation || resumeat == phasediversity) {
    if (nbrjobs > 0 && dispatchjobs(this, phasediversity) == 0)
      return -1;
    lap.restart();
  }

  // The instance may name a new best.
  int32_t promoted = resumeat == phaseevaluation ? -1 : inst->aftergeneration(this);

  // Evaluation of every dirty member.
  if (resumeat != phaseevaluation) {
    clearjobs();
    for (uint32_t i = 0; i < P; ++i)
      if (indis[i]->fitdirty != 0)
        addjob(jobevaluate, i);
    if (nbrjobs > 0 && !quiet)
      bestcopy->workwrite("** Eval");
  }
  lap.to(pieceevaluation);
  if (nbrjobs > 0 && dispatchjobs(this, phaseevaluation) == 0)
    return -1;
  lap.restart();
  if (stoppingnow())
    return 0;

  // The generation's best goes to rank 0.
  uint32_t genbest = 0;
  for (uint32_t r = 1; r < P; ++r)
    if (atrank(r)->getfitness()->isbetter(atrank(genbest)->getfitness()))
      genbest = r;
  individual* best = atrank(genbest);
  genbestfit->assign(best->getfitness());
  if (bestmutated != 0 || !genbestfit->isequal(prevbestfit)) {
    best->genstamp = static_cast<uint32_t>(generation);
    swapranks(0, genbest);
    genbest = 0;
  }
  prevbestfit->assign(genbestfit);

  // A new all-time best?
  scratchfit->assign(bestcopy->getfitness());
  int32_t candidate = -1;
  for (uint32_t r = 0; r < P; ++r) {
    FITTYPE* score = atrank(r)->getfitness();
    if (score->isbetter(scratchfit)) {
      scratchfit->assign(score);
      samegenotypebest = atrank(r)->samegenotype(bestcopy) ? 1 : 0;
      candidate = static_cast<int32_t>(r);
    }
  }
  ++generation;
  ++genthisrun;
  sortpopulation();
  medianfit->assign(indis[qualityorder[(P - 1) / 2]]->getfitness());
  if (promoted != -1 && static_cast<uint32_t>(promoted) < P)
    candidate = promoted;
  timing.pause();

  int32_t result = 0;
  if (candidate >= 0) {
    // The best copy takes the candidate.
    bestfoundtime = static_cast<uint32_t>(runclock->readclock(true));
    bestfoundevals = evaluations.load();
    bestfoundgen = static_cast<uint32_t>(generation);
    individual* winner = atrank(static_cast<uint32_t>(candidate));
    winner->stopflag = winner->stopcondition() ? 1 : 0;
    setbest(ranking[candidate]);
    swapranks(0, static_cast<uint32_t>(candidate));
    inst->generationend(this);
    if (samegenotypebest != 0) {
      ++age;
      txtwrite(0, "\r%7lu age %5u %7luev ", static_cast<unsigned long>(generation), age.load(),
               static_cast<unsigned long>(evaluations.load()));
      bestcopy->printsummary(1);
      txtwrite(0, "\n");
      hostcall(graphrequestfunc)(bestcopy, 0, 0);
    } else {
      if (!quiet) {
        txtwrite(stylebold, "\r%7lu --> %5u %7luev ", static_cast<unsigned long>(generation), age == 0 ? 1 : age.load(),
                 static_cast<unsigned long>(evaluations.load()));
        bestcopy->printsummary(1);
        txtwrite(0, "\n");
      }
      age = 1;
      stalecount = 1;
      result = 1;
    }
  } else {
    // No new best: the age grows.
    inst->generationend(this);
    ++stalecount;
    uint32_t before = age++;
    if (!quiet && (before % statusstep == 0 || statuseverygen != 0)) {
      txtwrite(0, "\r%7lu age %5u %7luev ", static_cast<unsigned long>(generation), age.load(),
               static_cast<unsigned long>(evaluations.load()));
      individual* shown = atrank(genbest);
      bindtomaster(shown);
      shown->printsummary(0);
      txtwrite(0, "\n");
    }
  }
  lap.to(piecebest);
  // An interrupted generation gives -1; otherwise 1 means a new best.
  return interrupted != 0 ? -1 : result;
}
