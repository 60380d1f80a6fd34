#ifndef KV_ENGINE_FRAMEWORK_INDIVIDUAL_H
#define KV_ENGINE_FRAMEWORK_INDIVIDUAL_H

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "engine/framework/randomstate.h"

class FITTYPE;
class instance;
class population;
class qngaindilock;
struct threaddatatype;

/// Codes of the last operator applied to an individual (`setlastop`).
enum lastopcode : int32_t {
  opbound = 0,
  opinitialised = 1,
  opchild = 2,
  opcompleted = 3,
  opmutated = 4,
  opstrongmutated = 5,
  opparent = 6,
};

/// Identity numbers: the next one to hand out. Numbers are never reused
/// while the process runs, so a number found in a work record always names
/// the individual that set it.
extern std::atomic<uint32_t> nextindiid;

/// A solution of the genetic algorithm, as the framework sees it: a score
/// with dirty flags, a cached genotype hash, an identity, the thread that
/// works on it with that thread's random state, the last operators applied,
/// a parent-use counter and a lock for copies between threads. Everything
/// problem-specific is reached through the virtual operations below, in
/// their fixed order; the layers override in place and append their own.
///
/// An individual is worked on by one thread at a time: the one whose number
/// it carries. Copies between individuals of different threads go through
/// its lock (`syncput`, `syncget`).
class individual {
public:
  uint16_t objsize;              ///< size of the receiver's class
  uint32_t genstamp = 0;         ///< generation when the genotype last changed
  int32_t sourceid = -1;         ///< member this copy stands in for while a job runs
  /// The member as it was before its job: a master copy while the master
  /// runs the job alone, the member's phase copy while workers run.
  std::atomic<individual*> jobcopy{nullptr};
  uint8_t stopflag = 0;          ///< `stopcondition` when it became the best
  uint8_t memberflag = 0;        ///< 1 for the population's members
  std::atomic<uint8_t> busy{0};  ///< a job runs on the member
  uint32_t copycount = 0;        ///< copies made into this individual
  uint32_t* randstate;           ///< the random state of the thread that holds it
  int32_t datataker = -1;        ///< who took this individual's thread data away
  qngaindilock* lock;            ///< guards copies into and out of it (owned)
  int32_t threadnbr = -1;        ///< 0 master, 1 to 64 worker, -1 unbound
  float parentuse = 0.0f;        ///< crossover uses since the genotype changed
  int32_t lastop = 0;
  int32_t previousop = 0;
  FITTYPE* fitness;              ///< the score (owned)
  uint32_t hash = 0;             ///< cached genotype hash
  population* pop = nullptr;
  instance* inst = nullptr;
  uint8_t fitdirty = 255;        ///< non-zero: the score must be recomputed
  uint8_t hashdirty = 1;         ///< the hash must be recomputed
  /// The class's `samegenotype` answers false whenever the two genotype
  /// hashes differ (it starts with them), so that the population's
  /// duplicate tests may tell such pairs apart by their hashes alone. Set
  /// by the class that compares so; a class that compares otherwise
  /// clears it.
  uint8_t hashfirst = 0;
  std::atomic<uint8_t> initialised{0}; ///< built (other threads read it before they copy a member)
  uint8_t graphic = 0;           ///< the individual draws itself
  uint32_t id;                   ///< identity number

  /// Takes a new identity number, makes the score from `fittemplate` and
  /// the lock.
  individual();
  /// Clears `instanceready`, frees the score and the lock, and clears
  /// `templateindi` when it points here.
  virtual ~individual();
  individual(const individual&) = delete;
  individual& operator=(const individual&) = delete;

  // Non-virtual members used by the framework and the layers.

  /// Records a genotype change: ors `bits` into the fitness-dirty flags,
  /// marks the hash dirty, stamps the generation, resets the parent use.
  void markchanged(uint8_t bits);
  /// The score, evaluated (and counted in the population) when dirty.
  FITTYPE* getfitness();
  /// The score, evaluated when dirty, without counting or clearing.
  FITTYPE* peekfitness();
  /// The k-th work individual of the receiver's thread, moved onto that
  /// thread's data when needed.
  individual* getworkindi(uint32_t k);
  /// Makes the receiver the user of its thread's work arrays; 0 when it
  /// already was, 1 when it took them over.
  int32_t claimthreaddata();
  /// One draw of the receiver's random state; `drawbelow` reduces it to 0..n-1.
  uint32_t draw() { return randdraw(*randstate); }
  uint32_t drawbelow(uint32_t n) { return randbelow(*randstate, n); }
  /// Trades with `other` everything the base `copyindi` copies (the score
  /// objects, the dirty flags, the hash, the initialised flag, the parent
  /// use and the operators), not the layers' data; counts a copy into each.
  void tradebase(individual* other);

  // Virtual operations, in slot order.

  virtual individual* create();
  virtual void destroy();
  /// Computes the score (layers); the base answers the score unchanged.
  virtual FITTYPE* evaluate();
  virtual void copyasbest(individual* source);
  /// Copies the layers' own data; called at the end of `copyindi`.
  virtual void copydata(individual* source);
  /// Work individuals each thread needs.
  virtual uint32_t nbrworkindis();
  virtual void copyindi(individual* source);
  virtual bool samegenotype(individual* other);
  virtual bool samegenotypecode(const uint16_t* code);
  virtual bool validate();
  virtual void clearindi();
  virtual void reinsert();
  virtual bool readytoinit();
  /// Builds the member (`member` its index, -1 re-initialise).
  virtual bool initialize(int32_t member);
  virtual bool copyrandommember();
  virtual void initialbestfound();
  /// Non-zero keeps a duplicate of `other` (null: of a traced genotype).
  virtual int32_t keepduplicate(individual* other);
  virtual bool stopcondition();
  virtual bool callpreloopfunc();
  virtual void beforegeneration();
  virtual bool acceptmate(individual* other);
  virtual void crossover(individual* second, individual* child1, individual* child2);
  virtual void crossoverstats(individual* second, individual* child1, individual* child2);
  virtual void postcrossover();
  virtual void mutate();
  virtual void strongmutate();
  virtual void invert();
  virtual void setlastop(int32_t code);
  virtual void startgeneration();
  virtual uint32_t genotypehash();
  /// Writes the genotype code; false when nothing was encoded.
  virtual bool encodegenotype(uint16_t* code);
  virtual void workwrite(const char* text);
  virtual void aftercommand();
  virtual void popinitdone();
  virtual void popclosing();
  virtual int32_t reporttermination(int32_t reason, bool quiet);
  virtual void printsummary(int32_t highlight);
  virtual void printpopline(int32_t rank);
  virtual void printgroups();
  virtual int32_t graphdisp(int32_t index, int32_t flag);
  virtual void showstatus(int32_t status);
  virtual int32_t grsynchronizecall(int32_t code, int32_t extra);
  virtual void spendtime();
  virtual bool grshowwinsatstart();
  virtual int32_t grmousedn(int32_t x, int32_t y, int32_t window);
  virtual const char* grmousehint(int32_t x, int32_t y, int32_t window);
  virtual int32_t grmousewheel(int32_t x, int32_t y, int32_t window, int32_t delta);
  virtual int32_t grkeydn(uint8_t key, uint8_t modifiers, int32_t x, int32_t y, int32_t window);
  virtual bool cmdgrkeydn(uint8_t key, uint8_t modifiers, int32_t x, int32_t y);
  virtual int32_t grsetwinsize(int32_t width, int32_t height, int32_t window, uint8_t flag);
  virtual int32_t grmouseup(int32_t x, int32_t y, int32_t window);
  virtual bool grmouseok4drag(int32_t x, int32_t y, int32_t window);
  virtual int32_t grmousedrag(int32_t startx, int32_t starty, int32_t x, int32_t y, int32_t window);
  virtual int32_t grmousedrop(int32_t startx, int32_t starty, int32_t endx, int32_t endy, int32_t window);
  virtual void fprintgenotype(std::FILE* file);
  virtual const char* getsavefilefilter();
  virtual bool beforesavesolution();
  virtual bool savesolution(std::FILE* file);
  virtual int32_t savesolutiondirect();
  /// Score, generation stamp, parent use and hash on a low-level handle;
  /// false when the handle took (or gave) less than all of it.
  virtual bool writebinary(int handle);
  virtual bool readbinary(int handle);
  virtual bool prepare(instance* inst);
  virtual bool Postprepare(instance* inst);
  virtual void stoponbenchmarks();
  virtual int32_t benchmarkreached(int32_t number);
  virtual void printbenchmark(std::FILE* file, int32_t number);
  virtual void countparentuse(individual* parent1, individual* parent2);
  virtual int32_t calluserfunc();
  virtual int32_t callgraphuserfunc();
  /// Fills up to 21 item texts of a popup menu; false for no menu.
  virtual bool grpopup(int32_t x, int32_t y, int32_t window, char** items);
  virtual int32_t grpopupoptcall(int32_t x, int32_t y, int32_t window, int32_t item);
  virtual void publishsolution(void* data);
  virtual void generationcallback(uint8_t code, int32_t generation, int32_t age);
  virtual void bindthreaddata(threaddatatype* record);
  virtual void sharethreaddata(individual* other);
  virtual void releasethreaddata();
  virtual void refreshthreaddata();
  /// Trades contents with `other`, one exchange in place of a copy each
  /// way: afterwards each holds what `copyindi` of the other would have
  /// given it. False, and nothing changed, when the receiver's class cannot
  /// trade with `other` (it then takes a copy); the base never can.
  virtual bool exchangeindi(individual* other);
};

#endif
