/*
 * Keeps the bookkeeping of one solution around a score that derived classes compute, and gives
 * neutral answers for the operations they may override. A genotype change raises dirty flags, and
 * score and hash are recomputed on demand, for instance by getfitness and writebinary. copyindi
 * and tradebase move the flags together with the score, so a copy of an evaluated individual needs
 * no new evaluation. Random state and work arrays belong to threads: claimthreaddata,
 * bindthreaddata and getworkindi tie an individual to those of the thread whose number it carries.
 */
#include "engine/framework/individual.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "engine/api/callbacks.h"
#include "engine/api/channels.h"
#include "engine/api/runflags.h"
#include "engine/framework/binaryio.h"
#include "engine/framework/elapsedtext.h"
#include "engine/framework/fitness.h"
#include "engine/framework/generalsync.h"
#include "engine/framework/globals.h"
#include "engine/framework/instance.h"
#include "engine/framework/population.h"
#include "engine/framework/randomstate.h"
#include "engine/framework/threaddata.h"
#include "engine/framework/timerclock.h"
#include "platform/soundplayer.h"

// The constructor draws from this with an atomic fetch_add, so individuals built on several
// threads at once still get different numbers, starting at 0.
std::atomic<uint32_t> nextindiid{0};

namespace {

// The work record of thread `t` of the population, or null.
threaddatatype* threadrecord(population* pop, int32_t t)
{
  if (pop == nullptr)
    return nullptr;
  if (t == 0)
    return pop->masterrecord;
  // Worker numbers start at 1 but the array at 0, so thread 3 uses workerrecords[2]. An unbound -1
  // or a number above runningworkers falls through to null.
  if (t > 0 && static_cast<uint32_t>(t) <= pop->runningworkers && pop->workerrecords != nullptr)
    return pop->workerrecords[t - 1];
  return nullptr;
}

// The individual of the population with identity number `id`: the members
// and work individuals first, starting where a member with that number
// would stand, then the best copy, the output and master copies and the
// auxiliary individuals. Null when none has it.
individual* findindividual(population* pop, uint32_t id)
{
  uint32_t count = pop->P + pop->W;
  if (pop->indis != nullptr && count > 0) {
    // With firstmemberid 100 and a count of 10, id 107 starts at slot 7 and is normally found at
    // once. Testing id >= firstmemberid first keeps the unsigned subtraction from wrapping; an id
    // outside the range starts at 0.
    uint32_t start = id >= pop->firstmemberid && id - pop->firstmemberid < count ? id - pop->firstmemberid : 0;
    for (uint32_t i = 0; i < count; ++i) {
      // The modulo wraps the search round the end, so a start in the middle still visits each slot
      // once.
      individual* candidate = pop->indis[(start + i) % count];
      if (candidate != nullptr && candidate->id == id)
        return candidate;
    }
  }
  individual* copies[] = {pop->bestcopy, pop->solution2output, pop->mastercopy1, pop->mastercopy2};
  for (individual* candidate : copies)
    if (candidate != nullptr && candidate->id == id)
      return candidate;
  for (uint32_t i = 0; i < pop->nbrauxindis; ++i)
    if (pop->auxindis[i] != nullptr && pop->auxindis[i]->id == id)
      return pop->auxindis[i];
  return nullptr;
}

// Shared by all individuals, so the message in graphdisp appears once per process and not once per
// individual.
std::atomic<bool> graphdispreported{false};

} // namespace

// fittemplate must be set before the first individual is built, because the score comes from its
// create. randstate starts at the master's stream so that draws work before a thread is bound.
individual::individual()
    : objsize(sizeof(individual)), randstate(&threadseeds[0]), lock(new qngaindilock(this)),
      fitness(fittemplate->create()), id(nextindiid.fetch_add(1))
{
}

individual::~individual()
{
  instanceready = 0;
  // The score came from the template's create, so it is given back through its own destroy and not
  // with delete.
  fitness->destroy();
  delete lock;
  if (templateindi == this)
    templateindi = nullptr;
}

void individual::markchanged(uint8_t bits)
{
  // Bits add up until the next evaluation: 1 followed by 2 leaves 3. The code here tests just for
  // non-zero, while an evaluate override can tell the bits apart.
  fitdirty |= bits;
  hashdirty = 1;
  if (pop != nullptr)
    genstamp = static_cast<uint32_t>(pop->generation);
  parentuse = 0.0f;
}

FITTYPE* individual::getfitness()
{
  if (fitdirty != 0) {
    // Relaxed order is enough, as the counter is a plain tally that guards no other data.
    if (pop != nullptr)
      pop->evaluations.fetch_add(1, std::memory_order_relaxed);
    FITTYPE* score = evaluate();
    // An override may answer a score object other than the individual's own. Its value is then
    // copied in, so the individual goes on owning the same object; the base evaluate answers
    // fitness itself and needs no copy.
    if (score != fitness)
      fitness->assign(score);
    // Cleared after evaluate, so that an override can still read which bits were set.
    fitdirty = 0;
  }
  return fitness;
}

// The stored score is refreshed but the flag stays up, so each further peek evaluates again and
// the next getfitness still evaluates and counts.
FITTYPE* individual::peekfitness()
{
  if (fitdirty != 0) {
    FITTYPE* score = evaluate();
    if (score != fitness)
      fitness->assign(score);
  }
  return fitness;
}

// An unbound receiver uses the master's work individuals. The answer is null without a population
// or when k is not below the number per thread.
individual* individual::getworkindi(uint32_t k)
{
  int32_t t = threadnbr < 0 ? 0 : threadnbr;
  uint32_t perthread = nbrworkindis();
  if (pop == nullptr || k >= perthread)
    return nullptr;
  // Work individuals follow the P members in blocks, one block per thread. With P = 100 and 2 per
  // thread, thread 3 and k = 1 give 100 + 2 * 3 + 1 = 107.
  individual* work = pop->indis[pop->P + perthread * static_cast<uint32_t>(t) + k];
  if (work != nullptr && work->threadnbr != t) {
    work->threadnbr = t;
    work->sharethreaddata(this);
  }
  return work;
}

// Three cases: no record, or already the holder, changes nothing and gives 0; a free record
// (holder -1) is just bound; a record held by another is released by that holder first, then bound
// and refreshed.
int32_t individual::claimthreaddata()
{
  datataker = -1;
  threaddatatype* record = threadrecord(pop, threadnbr);
  if (record == nullptr || record->holder == static_cast<int32_t>(id))
    return 0;
  if (record->holder == -1) {
    bindthreaddata(record);
  } else {
    // The record names its holder by number and not by pointer, so a holder that is gone shows up
    // as null here. The takeover then goes on after the message.
    individual* holder = findindividual(pop, static_cast<uint32_t>(record->holder));
    if (holder == nullptr) {
      txtwrite(stylered, "Can't find individual of ID %u.\n", static_cast<uint32_t>(record->holder));
    } else {
      // Set before the release, so that an override of releasethreaddata can see who takes the
      // data.
      holder->datataker = static_cast<int32_t>(id);
      holder->releasethreaddata();
    }
    bindthreaddata(record);
    // Needed just after a takeover, where the arrays may still hold the former holder's contents.
    refreshthreaddata();
  }
  record->holder = static_cast<int32_t>(id);
  return 1;
}

individual* individual::create() { return new individual; }

void individual::destroy() { delete this; }

FITTYPE* individual::evaluate() { return fitness; }

void individual::copyasbest(individual* source) { copyindi(source); }

void individual::copydata(individual*) {}

// getworkindi uses this number as the block size per thread, so an override must answer the same
// for all individuals of a population.
uint32_t individual::nbrworkindis() { return pop != nullptr && pop->workerthreads > 0 ? 2 : 0; }

// Identity, thread number, generation stamp and population stay the receiver's own. No lock is
// taken here.
void individual::copyindi(individual* source)
{
  fitness->assign(source->fitness);
  fitdirty = source->fitdirty;
  hashdirty = source->hashdirty;
  // A dirty hash has no meaningful value; the receiver keeps its old one, which the copied
  // hashdirty marks as stale.
  if (source->hashdirty == 0)
    hash = source->hash;
  initialised = source->initialised.load();
  parentuse = source->parentuse;
  lastop = source->lastop;
  previousop = source->previousop;
  // Comes after the base fields, so an override of copydata already finds them copied.
  copydata(source);
  ++copycount;
}

void individual::tradebase(individual* other)
{
  // Only the pointers change hands, so each side still owns exactly one score. A score pointer
  // fetched before the trade belongs to the other individual afterwards.
  std::swap(fitness, other->fitness);
  std::swap(fitdirty, other->fitdirty);
  std::swap(hashdirty, other->hashdirty);
  std::swap(hash, other->hash);
  // An atomic cannot go through std::swap, hence the detour over a local value.
  uint8_t built = initialised.load();
  initialised = other->initialised.load();
  other->initialised = built;
  std::swap(parentuse, other->parentuse);
  std::swap(lastop, other->lastop);
  std::swap(previousop, other->previousop);
  ++copycount;
  ++other->copycount;
}

bool individual::samegenotype(individual*) { return false; }

bool individual::samegenotypecode(const uint16_t*) { return false; }

bool individual::validate() { return true; }

void individual::clearindi() {}

// Sets all fitness bits at once. Unlike markchanged it leaves the generation stamp and the parent
// use alone.
void individual::reinsert()
{
  fitdirty = 255;
  hashdirty = 1;
}

bool individual::readytoinit() { return true; }

bool individual::initialize(int32_t)
{
  clearindi();
  reinsert();
  return true;
}

bool individual::copyrandommember() { return false; }

void individual::initialbestfound() {}

int32_t individual::keepduplicate(individual*) { return 0; }

bool individual::stopcondition() { return false; }

bool individual::callpreloopfunc() { return true; }

void individual::beforegeneration() {}

bool individual::acceptmate(individual*) { return true; }

// Builds no genotype; it just marks both children for evaluation and hashing.
void individual::crossover(individual*, individual* child1, individual* child2)
{
  child1->fitdirty = 1;
  child1->hashdirty = 1;
  child2->fitdirty = 1;
  child2->hashdirty = 1;
}

void individual::crossoverstats(individual* second, individual* child1, individual* child2)
{
  if (pop != nullptr)
    pop->childrenmade.fetch_add(2, std::memory_order_relaxed);
  // The parents are evaluated like getfitness does, without counting.
  for (individual* parent : {this, second})
    if (parent->fitdirty != 0) {
      parent->peekfitness();
      // peekfitness leaves the flag up; clearing it here keeps a later getfitness from evaluating
      // and counting the parent again.
      parent->fitdirty = 0;
    }
  if (pop == nullptr)
    return;
  for (individual* child : {child1, child2}) {
    // Read directly and not through getfitness, so the children must have been evaluated before
    // this call.
    FITTYPE* score = child->fitness;
    // A child counts only when it beats, or loses to, both parents. If lower is better and the
    // parents score 10 and 20, then 8 is better, 25 is worse, and 15 enters neither count.
    if (score->isbetter(fitness) && score->isbetter(second->fitness))
      pop->childrenbetter.fetch_add(1, std::memory_order_relaxed);
    else if (score->isworse(fitness) && score->isworse(second->fitness))
      pop->childrenworse.fetch_add(1, std::memory_order_relaxed);
  }
}

void individual::postcrossover() {}

void individual::mutate()
{
  txtwrite(0x100007F, "Mut%u ", id);
  fitdirty = 1;
  hashdirty = 1;
}

void individual::strongmutate() { initialize(-1); }

void individual::invert() {}

// Remembers two steps: opchild followed by opmutated leaves lastop 4 and previousop 2.
void individual::setlastop(int32_t code)
{
  previousop = lastop;
  lastop = code;
}

void individual::startgeneration() {}

uint32_t individual::genotypehash() { return 0; }

bool individual::encodegenotype(uint16_t*) { return false; }

void individual::workwrite(const char* text)
{
  // Lets the master's output through, and worker 1's as well when the master does no work itself,
  // so parallel workers do not all write. An unbound individual writes nothing.
  bool masterworks = pop == nullptr || pop->masterworks != 0;
  if (threadnbr == 0 || (!masterworks && threadnbr == 1))
    hostcall(workwritefunc)(text);
}

void individual::aftercommand() {}

void individual::popinitdone() {}

void individual::popclosing() {}

int32_t individual::reporttermination(int32_t reason, bool quiet)
{
  if (fastabortflag != 0)
    return 0;
  if (pop != nullptr && pop->age > 1)
    txtwrite(0, "\n");
  txtwrite(0, "Hash hit %lu/%lu(%lu). ", hashmismatches.load(), genotypecomparisons.load(),
           hashcomputations.load());
  switch (reason) {
  case 1: txtwrite(stylered, "User break detected.\n"); break;
  case 2: txtwrite(0x7F7F, "Maximum age attained.\n"); break;
  case 3: txtwrite(0x7F7F, "Generational step attained.\n"); break;
  case 4: txtwrite(0x7F7F, "Maximum time exceeded.\n"); break;
  case 5:
    txtwrite(0x1007F00, "Stop condition attained.\n");
    // The platform's own completion sound; none is played when the
    // platform has none.
    if (!quiet && (curinstance == nullptr || curinstance->silent == 0)) {
      const std::string sound = kvp::completionsound();
      if (!sound.empty())
        kvp::soundplayer().play(sound.c_str());
    }
    break;
  default: txtwrite(stylered, "Unknown termination condition.\n"); break;
  }
  return 0;
}

// Prints the stored score as it stands, as do the next two; a dirty one is not evaluated first.
void individual::printsummary(int32_t) { fitness->print(); }

void individual::printpopline(int32_t) { fitness->print(); }

void individual::printgroups() { fitness->print(); }

int32_t individual::graphdisp(int32_t, int32_t)
{
  // exchange reads and sets the flag in one step, so of two threads arriving together just one
  // shows the message.
  if (!graphdispreported.exchange(true))
    showmsg(-1, "Graphic representation unavailable.");
  return 0;
}

// A non-zero status is taken as the number of an individual and gives a short line; zero gives the
// full line with age and times. Nothing is shown once an abort is flagged.
void individual::showstatus(int32_t status)
{
  if (fastabortflag != 0 || abortflag != 0)
    return;
  long generation = pop != nullptr ? pop->generation.load() : 0;
  char text[256];
  if (status != 0) {
    std::snprintf(text, sizeof text, "Gen %ld. Individual %u", generation, static_cast<uint32_t>(status));
  } else {
    uint32_t age = pop != nullptr ? pop->age.load() : 0;
    const char* runtime = pop != nullptr && pop->runclock != nullptr ? pop->runclock->clocktext() : elapsedtext(0);
    char best[48];
    formatelapsed(best, sizeof best, pop != nullptr ? pop->bestfoundtime / 100 : 0);
    std::snprintf(text, sizeof text, "Gen %ld. Age %u. Time %s (best %s)", generation, age, runtime, best);
  }
  hostcall(grstatusfunc)(text);
}

int32_t individual::grsynchronizecall(int32_t, int32_t) { return 0; }

void individual::spendtime() {}

bool individual::grshowwinsatstart() { return true; }

int32_t individual::grmousedn(int32_t, int32_t, int32_t) { return 0; }

const char* individual::grmousehint(int32_t, int32_t, int32_t) { return nullptr; }

int32_t individual::grmousewheel(int32_t, int32_t, int32_t, int32_t) { return 0; }

int32_t individual::grkeydn(uint8_t, uint8_t, int32_t, int32_t, int32_t) { return 0; }

bool individual::cmdgrkeydn(uint8_t, uint8_t, int32_t, int32_t) { return false; }

int32_t individual::grsetwinsize(int32_t, int32_t, int32_t, uint8_t) { return 0; }

int32_t individual::grmouseup(int32_t, int32_t, int32_t) { return 0; }

bool individual::grmouseok4drag(int32_t, int32_t, int32_t) { return true; }

int32_t individual::grmousedrag(int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }

int32_t individual::grmousedrop(int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }

void individual::fprintgenotype(std::FILE*) {}

const char* individual::getsavefilefilter() { return nullptr; }

bool individual::beforesavesolution() { return true; }

bool individual::savesolution(std::FILE*)
{
  reportnotdefined();
  return false;
}

int32_t individual::savesolutiondirect()
{
  reportnotdefined();
  return 0;
}

// Score and hash are brought up to date before they are written, because readbinary clears both
// dirty flags and so takes the stored values as current.
bool individual::writebinary(int handle)
{
  getfitness();
  if (!fitness->writebinary(handle))
    return false;
  if (hashdirty != 0) {
    hashcomputations.fetch_add(1, std::memory_order_relaxed);
    hash = genotypehash();
    hashdirty = 0;
  }
  uint32_t parentbits;
  static_assert(sizeof parentbits == sizeof parentuse);
  // Moves the float's bits unchanged into an integer, so the exact value comes back on reading,
  // with no rounding or conversion.
  std::memcpy(&parentbits, &parentuse, sizeof parentbits);
  return writeu32(handle, genstamp) && writeu32(handle, parentbits) && writeu32(handle, hash);
}

// Must read in the order writebinary writes. The chain stops at the first failure; the flags then
// keep their state, but fields read before it are already overwritten.
bool individual::readbinary(int handle)
{
  uint32_t parentbits;
  if (!fitness->readbinary(handle) || !readu32(handle, genstamp) || !readu32(handle, parentbits) ||
      !readu32(handle, hash))
    return false;
  std::memcpy(&parentuse, &parentbits, sizeof parentuse);
  fitdirty = 0;
  hashdirty = 0;
  return true;
}

bool individual::prepare(instance*) { return true; }

bool individual::Postprepare(instance*) { return true; }

// The base class has no benchmarks to stop on.
void individual::stoponbenchmarks() { reportnotdefined(); }

int32_t individual::benchmarkreached(int32_t) { return 0; }

void individual::printbenchmark(std::FILE* file, int32_t number)
{
  unsigned long generation = pop != nullptr ? static_cast<unsigned long>(pop->generation) : 0;
  // A bestfoundtime of 1234 gives 12340 / 1000 = 12, the same whole number showstatus gets by
  // dividing by 100.
  unsigned long besttime = pop != nullptr ? pop->bestfoundtime * 10UL / 1000 : 0;
  unsigned long evaluations = pop != nullptr ? pop->evaluations.load() : 0;
  std::fprintf(file, "BENCHGENS%u %lu\n", static_cast<uint32_t>(number), generation);
  std::fprintf(file, "BENCHTIME%u %lu\n", static_cast<uint32_t>(number), besttime);
  std::fprintf(file, "BENCHEVALS%u %lu\n", static_cast<uint32_t>(number), evaluations);
}

// The receiver's own count is untouched unless it is one of the parents. An individual mated with
// itself gains 2.
void individual::countparentuse(individual* parent1, individual* parent2)
{
  parent1->parentuse += 1.0f;
  parent2->parentuse += 1.0f;
}

int32_t individual::calluserfunc() { return 0; }

// Forwards by default, so a class that overrides calluserfunc serves both calls.
int32_t individual::callgraphuserfunc() { return calluserfunc(); }

bool individual::grpopup(int32_t, int32_t, int32_t, char**) { return false; }

int32_t individual::grpopupoptcall(int32_t, int32_t, int32_t, int32_t) { return 0; }

void individual::publishsolution(void*) {}

void individual::generationcallback(uint8_t code, int32_t generation, int32_t age)
{
  hostcall(callbackfunc)(code, generation, age);
}

void individual::bindthreaddata(threaddatatype* record)
{
  // The receiver's own number wins when it is a valid index into threadseeds; otherwise, as with
  // an unbound -1, the record's number is used.
  int32_t t = threadnbr >= 0 && threadnbr <= maxworkerthreads ? threadnbr : record->threadnbr;
  randstate = &threadseeds[t];
}

// Shares the stream and does not duplicate it: a draw by either individual advances the state for
// both.
void individual::sharethreaddata(individual* other) { randstate = other->randstate; }

// The base keeps nothing in the thread's arrays. A class that does must save it here, since
// claimthreaddata calls this on the old holder just before another takes over.
void individual::releasethreaddata() {}

void individual::refreshthreaddata() {}

bool individual::exchangeindi(individual*) { return false; }
