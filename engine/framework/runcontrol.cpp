/*
 * Drives a population through its life: attaching an instance, loading a problem, preparing and
 * building the members, running generations until a stop reason holds, then answering whether
 * results can be saved or the engine closed. Each load ends in `initpopulation`, which leaves the
 * members unbuilt; `optimizeloop` has `finishinit` build them before its first generation. The
 * steps share the population's `instancestate` (0 nothing loaded, 1 loaded, 2 prepared), which
 * later calls test before they touch solutions. Global abort flags are polled between steps, so a
 * function may return early with work left for a later call.
 */
#include "engine/framework/runcontrol.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/api/callbacks.h"
#include "engine/api/channels.h"
#include "engine/api/fatal.h"
#include "engine/api/runflags.h"
#include "engine/framework/dispatch.h"
#include "engine/framework/elapsedtext.h"
#include "engine/framework/fitness.h"
#include "engine/framework/globals.h"
#include "engine/framework/individual.h"
#include "engine/framework/instance.h"
#include "engine/framework/population.h"
#include "engine/framework/qmapplic.h"
#include "engine/framework/qngathrd.h"
#include "engine/framework/randomstate.h"
#include "engine/framework/replacingfile.h"
#include "engine/framework/threaddata.h"
#include "engine/framework/timerclock.h"

namespace {

// Leaves `abortpending` out: the places that must also respect a pending abort, such as the saves
// and `initialiseloaded`, test it separately.
bool stopping() { return abortflag.load() != 0 || fastabortflag.load() != 0; }

// Every individual the population works with, in the order the preparation
// and binding steps go through them: output copy, best copy, members and
// work individuals, phase copies, auxiliary individuals, master copies.
template <typename F>
bool foreachindividual(population* pop, F&& visit)
{
  // A false from `visit` ends the walk and becomes the result. Index -1 marks an individual that
  // is not part of an array. These two are visited without a null test, so both must exist.
  if (!visit(pop->solution2output, "solution2output", -1) || !visit(pop->bestcopy, "bestcopy", -1))
    return false;
  // Work individuals follow the members in the same array, so with P = 10 the first of them is
  // reported as indi[10]. Empty slots are skipped.
  for (uint32_t i = 0; i < pop->P + pop->W; ++i)
    if (pop->indis[i] != nullptr && !visit(pop->indis[i], "indi", static_cast<int32_t>(i)))
      return false;
  // The null test covers the array as a whole; once it exists, each of its P entries is visited
  // untested and must be set.
  for (uint32_t i = 0; pop->phasecopies != nullptr && i < pop->P; ++i)
    if (!visit(pop->phasecopies[i], "phasecopy", static_cast<int32_t>(i)))
      return false;
  for (uint32_t i = 0; i < pop->nbrauxindis; ++i)
    if (!visit(pop->auxindis[i], "auxindi", static_cast<int32_t>(i)))
      return false;
  if (pop->mastercopy1 != nullptr && !visit(pop->mastercopy1, "mastercopy1", -1))
    return false;
  if (pop->mastercopy2 != nullptr && !visit(pop->mastercopy2, "mastercopy2", -1))
    return false;
  return true;
}

// Must run again whenever `masterrecord` changes, or these copies would go on with the record they
// were bound to before. Those that do not exist are skipped.
void bindcopiestomaster(population* pop)
{
  for (individual* copy : {pop->bestcopy, pop->solution2output, pop->mastercopy1, pop->mastercopy2})
    if (copy != nullptr)
      pop->bindtomaster(copy);
}

void requestgraph(population* pop)
{
  if (pop->hostdata != 0 || pop->bestcopy->graphic != 0)
    hostcall(graphrequestfunc)(pop->bestcopy, 0, 0);
}

// Gives the owner read and write permission on a regular file; anything
// else (missing, a link, a folder) is left alone.
bool makewritable(const char* path)
{
  // O_NOFOLLOW makes the open fail on a symbolic link, and O_NONBLOCK keeps a fifo without a
  // writer from blocking it. Working on the descriptor ensures that the file examined is the file
  // changed, even if the path is renamed in between.
  int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return false;
  struct stat info;
  bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  // The permission bits are added to those already there, so a mode of 0444 becomes 0644.
  if (regular)
    ::fchmod(fd, info.st_mode | S_IRUSR | S_IWUSR);
  ::close(fd);
  // The result says that the path is a regular file, not that its rights were changed.
  return regular;
}

bool isregularfile(const char* path)
{
  struct stat info;
  // `lstat` looks at the link itself, so a link to a regular file gives false.
  return ::lstat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// Whether anything (a dangling link included) stands at `path`.
bool occupied(const char* path)
{
  struct stat info;
  return ::lstat(path, &info) == 0;
}

void savepopulationstep(population* pop)
{
  txtwrite(0, "Saving current population...");
  rotatepopulationfiles(pop);
  showmsg(-1, "Tried to save population\nto %s", pop->popfilename);
}

} // namespace

void rotatepopulationfiles(population* pop)
{
  // The backup goes first because the rename below is made only onto a free name.
  if (isregularfile(pop->popbackupname) && makewritable(pop->popbackupname))
    ::unlink(pop->popbackupname);
  // `rename` would silently replace what stands at the backup name. If a link, a folder or a file
  // that could not be deleted is still there, the population file keeps its own name.
  if (isregularfile(pop->popfilename) && makewritable(pop->popfilename) && !occupied(pop->popbackupname))
    ::rename(pop->popfilename, pop->popbackupname);
}

void attachinstance(population* pop, instance* inst)
{
  pop->inst = inst;
  // The visitor always returns true, so no individual is left out; all of them point to the
  // instance before `ParPrologue` is called.
  foreachindividual(pop, [inst](individual* x, const char*, int32_t) {
    x->inst = inst;
    return true;
  });
  if (!ParPrologue(pop)) {
    txtwrite(stylered, "ParPrologue failed.\n");
    hostcall(closehelpfunc)();
    fatalexit(-2);
  }
  inst->attachpopulation(pop);
  if (gaapplication != nullptr) {
    gaapplication->pop = pop;
    gaapplication->inst = inst;
    gaapplication->bestcopy = pop->bestcopy;
  }
}

bool prepareindividuals(population* pop, instance* inst, bool emphasised)
{
  // Stops at the first individual that cannot be prepared, so one message at most is shown and the
  // later individuals stay unprepared.
  return foreachindividual(pop, [pop, inst, emphasised](individual* x, const char* name, int32_t index) {
    if (x->prepare(inst))
      return true;
    char what[64];
    // An individual that also serves as a master copy is named without its index, even when it is
    // found through an array. Otherwise the text is like "auxindi[2]. ".
    if (index >= 0 && x != pop->mastercopy1 && x != pop->mastercopy2)
      std::snprintf(what, sizeof what, "%s[%d]. ", name, static_cast<int>(index));
    else
      std::snprintf(what, sizeof what, "%s. ", name);
    if (emphasised)
      showmsg(-1, "%cOut of core%c in %s", emphasis, emphasis, what);
    else
      showmsg(-1, "Out of core in %s", what);
    return false;
  });
}

int32_t initpopulation(population* pop, bool reload)
{
  instance* inst = pop->inst;
  // A fresh start.
  if (!reload) {
    // Rank i starts as member i; `finishinit` later exchanges ranks so that the best member has
    // rank 0.
    for (uint32_t i = 0; i < pop->P; ++i)
      pop->ranking[i] = i;
    // -1 stands for no save yet; `canclosecore` reads it as unsaved results.
    pop->savemarkers[0] = pop->savemarkers[1] = -1;
    pop->stopreported = 0;
    pop->agelimitwaived = 0;
    pop->age = 0;
    pop->curmaxage = pop->maxage.load();
    pop->interruptedphase = 0;
  }

  // The instance's first step; no stop flag survives.
  if (!inst->initstep(0))
    return 0;
  foreachindividual(pop, [](individual* x, const char*, int32_t) {
    x->stopflag = 0;
    return true;
  });

  // The master's work record.
  if (pop->masterworks != 0 || pop->runningworkers == 0) {
    // The arrays are released before the record that is passed to free them, and the pointer is
    // cleared so that a failure below leaves no stale record behind.
    if (pop->masterrecord != nullptr) {
      inst->freethreadarrays(pop->masterrecord);
      inst->freethreaddata(pop->masterrecord);
      pop->masterrecord = nullptr;
    }
    threaddatatype* record = nullptr;
    if (!inst->newthreaddata(&record) || record == nullptr) {
      showmsg(-1, "Can't create threaddata.");
      return 0;
    }
    record->threadnbr = 0;
    // Stored before its arrays are allocated: if that fails, the record stays reachable and the
    // next initialisation can free it.
    pop->masterrecord = record;
    if (!inst->allocthreadarrays(record)) {
      showmsg(-1, "Can't create threaddata.");
      return 0;
    }
    bindcopiestomaster(pop);
  }

  // The workers' work arrays.
  if (pop->runningworkers > 0) {
    txtwrite(0, "Waiting for thread (re)allocations...");
    for (uint32_t i = 0; i < pop->runningworkers; ++i) {
      // Old arrays are released before new ones are requested. A failure returns at once, leaving
      // the remaining workers with the arrays they had.
      inst->freethreadarrays(pop->workerrecords[i]);
      if (!inst->allocthreadarrays(pop->workerrecords[i])) {
        txtwrite(stylered, "Thread %u of %u failed to allocate thread data.\n", i, pop->runningworkers);
        return 0;
      }
    }
    txtwrite(0, "done.\n");
    if (pop->masterworks == 0) {
      // A master that does no jobs still compares and copies individuals, so it borrows the first
      // worker's record instead of having its own.
      pop->masterrecord = pop->workerrecords[0];
      bindcopiestomaster(pop);
      txtwrite(0, "Master's idle threaddata connected to slave 0.\n");
    }
  }

  // The instance's set-up.
  pop->improved = 0;
  // `prepareinstance` has no result that is used here; failure is read from this field, which must
  // therefore be cleared first.
  inst->setupfailed = 0;
  inst->prepareinstance(pop, reload ? 2 : 0);
  if (inst->setupfailed != 0)
    return 0;

  // Every individual's own preparation; the first failure fails the
  // initialisation.
  bool prepared = foreachindividual(pop, [pop](individual* x, const char* name, int32_t index) {
    if (x->Postprepare(pop->inst))
      return true;
    uint32_t style = x == pop->mastercopy2 ? stylebold : stylered;
    if (index >= 0)
      txtwrite(style, "Postprepare failed in %s[%d].\n", name, static_cast<int>(index));
    else
      txtwrite(style, "Postprepare failed in %s.\n", name);
    return false;
  });
  if (!prepared)
    return 0;

  // The instance's next step, unless a stop was asked for.
  if (stopping() || !inst->initstep(1))
    return 0;

  // Fresh copies, every member on the master, a new trace.
  pop->bestcopy->clearindi();
  pop->solution2output->clearindi();
  for (uint32_t i = 0; i < pop->P + pop->W; ++i)
    if (pop->indis[i] != nullptr) {
      pop->indis[i]->threadnbr = 0;
      pop->indis[i]->bindthreaddata(pop->masterrecord);
    }
  pop->inittrace();
  pop->initclock->startclock(false);

  // The instance's last step; a fresh start also resets the generation
  // count, the run clock and the evaluation count.
  if (!inst->initstep(2))
    return 0;
  if (!reload) {
    // -1 stands until `finishinit` has built the members and sets the generation to 0.
    pop->generation = -1;
    pop->runclock->startclock(true);
    pop->evaluations = 0;
  }

  // The first member, on the master's record, must be ready to be built.
  individual* first = pop->indis[0];
  first->threadnbr = 0;
  first->bindthreaddata(pop->masterrecord);
  if (!first->readytoinit())
    return 0;

  // Nothing is built yet, and no earlier build is resumed.
  pop->clearjobs();
  // The cleared `initialised` marks are what `finishinit` looks for, so every member is built at
  // the start of the next run.
  for (uint32_t i = 0; i < pop->P; ++i) {
    pop->indis[i]->clearindi();
    pop->indis[i]->initialised = 0;
  }
  pop->bestcopy->clearindi();
  pop->bestcopy->initialised = 0;
  hostcall(popinitcallback)(static_cast<int32_t>(pop->P), 0);
  if (pop->bestcopy->graphic != 0) {
    hostcall(selectgrdevice)(0);
    hostcall(graphrequestfunc)(pop->bestcopy, 0, 0);
  }
  return -1;
}

// The carriage return makes each report overwrite the one before on the same log line.
void initprogress(population* pop, uint32_t done, uint32_t total)
{
  pop->initdone = done;
  pop->inittotal = total;
  hostcall(popinitcallback)(static_cast<int32_t>(total), static_cast<int32_t>(done));
  txtwrite(0, "\r%3u of %u done. ", done, total);
}

int32_t finishinit(population* pop)
{
  // The first member not built yet.
  uint32_t first = 0;
  // With P = 4 and members 0 and 1 built, `first` ends at 2. If it reaches P there is nothing to
  // build, and a continued run passes straight through with 0.
  while (first < pop->P && pop->indis[first]->initialised != 0)
    ++first;
  if (first == pop->P)
    return 0;

  // An abort asked for before the build is a user break: the members
  // are not built, so nothing of them may be judged.
  txtwrite(stylebold, "Initializing the population...\n");
  pop->age = 0;
  initprogress(pop, first, pop->P);
  if (stopping())
    return reasonuserbreak;

  // Jobs, resumed where an interrupted build left them: a list of
  // initialisation jobs with some still to run.
  bool resume = pop->nbrjobs > 0;
  // `resume` is also the loop condition, so the first job of another kind ends the scan. A list of
  // finished, cancelled and pending initialisation jobs is resumed; one whose jobs are all
  // finished is replaced by a new list.
  bool unfinished = false;
  for (uint16_t j = 0; resume && j < pop->nbrjobs; ++j) {
    resume = pop->jobs[j].code == jobinitialise;
    uint8_t state = pop->jobs[j].state.load();
    unfinished = unfinished || state == jobpending || state == jobcancelled;
  }
  resume = resume && unfinished;
  if (!resume) {
    pop->clearjobs();
    for (uint32_t k = first; k < pop->P; ++k) {
      pop->addjob(jobinitialise, k);
      pop->jobs[pop->nbrjobs - 1].second = static_cast<uint16_t>(k);
    }
  }
  // Any result but 1 means that the build did not complete. With an abort flag set it is a user
  // break, and the job list is kept for the next call to resume; otherwise it is a failure.
  if (dispatchjobs(pop, 1) != 1)
    return abortflag.load() != 0 || fastabortflag.load() != 0 ? 1 : 255;

  // Members that could not be built are replaced.
  for (uint32_t k = 0; k < pop->P; ++k) {
    individual* m = pop->indis[k];
    if (m->initialised != 0)
      continue;
    // The slot is filled from another member, so the scan for the best below finds a usable
    // fitness in every slot.
    if (!m->copyrandommember())
      return 255;
    // Counts the copy as built; otherwise `hasbestsolution` would deny a solution and the next run
    // would build again.
    m->initialised = 1;
  }

  // The best member.
  pop->inst->aftergeneration(pop);
  individual* zero = pop->indis[0];
  zero->stopflag = zero->stopcondition() ? 1 : 0;
  pop->setbest(0);
  FITTYPE* runningbest = fittemplate;
  runningbest->assign(zero->getfitness());
  uint32_t bestindex = 0;
  // Once a member meets the stop condition, only members that improve on the running best are
  // still tested. If member 1 meets it, a worse member 2 is skipped but a better member 3 is
  // tested, so the final best always has a current `stopflag`.
  bool metstop = zero->stopflag != 0;
  for (uint32_t k = 1; k < pop->P; ++k) {
    individual* m = pop->indis[k];
    FITTYPE* score = m->getfitness();
    if (score->isbetter(runningbest)) {
      m->stopflag = m->stopcondition() ? 1 : 0;
      runningbest->assign(score);
      bestindex = k;
    } else if (!metstop) {
      m->stopflag = m->stopcondition() ? 1 : 0;
    }
    metstop = metstop || m->stopflag != 0;
  }

  // The best member moves to rank 0.
  if (bestindex != 0) {
    pop->setbest(bestindex);
    // `ranking` maps rank to member, so the best member's rank has to be searched for. With ranks
    // 0, 1, 2, 3 still in order and member 2 best, the search stops at r = 2 and that rank is
    // exchanged with rank 0.
    for (uint32_t r = 0; r < pop->P; ++r)
      if (pop->ranking[r] == bestindex) {
        pop->swapranks(0, r);
        break;
      }
  }

  // The initial best is recorded and the run's counters start afresh.
  pop->bestcopy->initialbestfound();
  pop->genthisrun = 0;
  pop->generation = 0;
  // An age below 2 stands for a fresh best: `optimizeloop` then prints its line in bold, publishes
  // the solution and requests the graph.
  pop->age = 1;
  pop->stalecount = 1;
  pop->bestfoundtime = 0;
  pop->bestfoundevals = 0;
  pop->bestfoundgen = 0;
  pop->inst->generationend(pop);
  txtwrite(stylebold, "Population initialized in %s.\n", pop->initclock->clocktextlong());

  // With saving on and no stop pending, the built population is saved.
  if (popsavestep != 0 && abortflag.load() == 0 && abortpending.load() == 0) {
    txtwrite(0, "Saving current population...");
    makewritable("qngapop0.pop");
    showmsg(-1, "Tried to save population\nto %s", "qngapop0.pop");
    rotatepopulationfiles(pop);
    showmsg(-1, "Tried to save population\nto %s", pop->popfilename);
    txtwrite(0, "done.\n");
  }

  // The population is sorted, its median and best noted, and the best
  // shown and published.
  pop->bestcopy->popinitdone();
  pop->sortpopulation();
  // The index is the middle of the quality order, the lower of the two middles when P is even: P =
  // 10 takes place 4, P = 11 takes place 5. The order must be up to date, hence the sort just
  // before.
  pop->medianfit->assign(pop->indis[pop->qualityorder[(pop->P - 1) / 2]]->getfitness());
  pop->prevbestfit->assign(pop->bestcopy->getfitness());
  pop->bestcopy->showstatus(0);
  if (pop->hostdata != 0) {
    pop->bestcopy->publishsolution(reinterpret_cast<void*>(pop->hostdata));
    pop->bestcopy->generationcallback(0, pop->generation, static_cast<int32_t>(pop->age));
  }
  requestgraph(pop);

  // A member meeting the stop condition ends the run here.
  if (metstop) {
    // Reported here because `optimizeloop` returns this reason at once, without reaching its own
    // termination report.
    pop->bestcopy->reporttermination(reasonstopcondition, false);
    return reasonstopcondition;
  }
  // Means built now and ready to go on. It has the same number as `reasongenstep` but is not a
  // stop reason; `optimizeloop` treats it like 0.
  return 3;
}

int32_t optimizeloop(population* pop, int32_t maxage, int32_t genstep, bool quiet)
{
  // Nothing can be optimised without an instance.
  if (pop->instancestate == 0) {
    txtwrite(stylered, "Must load an instance.\n");
    return reasonnone;
  }
  // The master's comparisons use the master's scratch arrays.
  threaddatascope scope(pop->masterrecord);
  // The members are built first.
  int32_t built = finishinit(pop);
  // Only these two results are passed on as stop reasons; the failure code 255 becomes
  // `reasonnone` below.
  if (built == reasonuserbreak || built == reasonstopcondition)
    return built;
  if (built != 0 && built != 3)
    return reasonnone;

  // The copies work on the master's record; an age limit of 0 means 100.
  bindcopiestomaster(pop);
  // A negative limit turns into a very large unsigned one: -1 becomes 4294967295, which in
  // practice never ends the run.
  uint32_t agelimit = maxage == 0 ? 100 : static_cast<uint32_t>(maxage);

  // Where the run stands.
  if (pop->generation != 0) {
    pop->bestcopy->showstatus(0);
    if (pop->hostdata != 0)
      pop->bestcopy->publishsolution(reinterpret_cast<void*>(pop->hostdata));
    requestgraph(pop);
  }
  txtwrite(pop->age <= 1 ? stylebold : 0, "\r%7lu age %5u %7luev ", static_cast<unsigned long>(pop->generation),
           pop->age.load(), static_cast<unsigned long>(pop->evaluations.load()));
  pop->bestcopy->printsummary(pop->age < 2 ? 1 : 0);
  txtwrite(0, "\n");

  // A stop condition the output copy meets ends the run at once.
  int32_t reason = reasonnone;
  // A nonzero `stopreported` switches the stop condition off here and in the loop, so a search can
  // go on past it. When the condition holds, the loop is skipped but the termination is still
  // reported.
  if (pop->stopreported == 0 && pop->solution2output->stopcondition())
    reason = reasonstopcondition;

  // The generations.
  while (reason == reasonnone) {
    pop->bestcopy->beforegeneration();
    int32_t step = pop->generationstep(quiet);
    if (step > 0)
      pop->improved = 1;
    if (pop->age < 2 && pop->hostdata != 0)
      pop->bestcopy->publishsolution(reinterpret_cast<void*>(pop->hostdata));
    pop->bestcopy->generationcallback(0, pop->generation, static_cast<int32_t>(pop->age));

    // The first test that holds names the reason, so the order matters: a step that returns -1
    // counts as a user break only if no limit is reached as well. A `genstep` of 0 or less and a
    // `timelimit` of 0 mean no such limit, and the clock is read only when a time limit is set.
    if (pop->stopreported == 0 && (pop->bestcopy->stopflag = pop->bestcopy->stopcondition() ? 1 : 0) != 0)
      reason = stopping() ? reasonuserbreak : reasonstopcondition;
    else if (genstep > 0 && pop->genthisrun >= genstep)
      reason = reasongenstep;
    else if (pop->age >= agelimit && pop->agelimitwaived == 0)
      reason = reasonmaxage;
    else if (pop->timelimit != 0 && pop->runclock->readclock(true) >= pop->timelimit)
      reason = reasonmaxtime;
    else if (step == -1)
      reason = reasonuserbreak;

    if (pop->age <= 1 || pop->age % statusstep == 0 || statuseverygen != 0)
      pop->bestcopy->showstatus(0);
    if (pop->age <= 1)
      requestgraph(pop);
    // Read once: the host may change the step while the search runs.
    const uint32_t savestep = popsavestep.load();
    // The test against 0 must come before the remainder, which would otherwise divide by zero.
    // With a step of 100, generations 100, 200 and so on are saved, unless an abort is requested
    // or pending.
    if (savestep != 0 && !stopping() && abortpending.load() == 0 && reason != reasonuserbreak &&
        pop->generation % static_cast<int32_t>(savestep) == 0)
      savepopulationstep(pop);
  }

  // The end.
  pop->bestcopy->reporttermination(reason, false);
  txtwrite(0, "Time elapsed was %s.\n", pop->runclock->clocktextlong());
  return reason;
}

namespace {

// Chooses where `loadcommon` gets the problem from; the steps after that are shared.
enum loadkind { loadrandom, loadfile, loadrerun };

// The last step of every load: the population initialised for the loaded
// instance (-1), stopped by an abort request (1), or failed (0).
int32_t initialiseloaded(population* pop)
{
  if (initpopulation(pop, false) != 0) {
    pop->instancestate = 2;
    return -1;
  }
  // `initpopulation` returns 0 for a stop as well as for a failure, so the flags are consulted to
  // tell them apart; `loadfailed` is called only for a failure.
  if (stopping() || abortpending.load() != 0)
    return 1;
  pop->inst->loadfailed(pop);
  return 0;
}

int32_t loadcommon(population* pop, loadkind kind, const char* path)
{
  instance* inst = pop->inst;
  // Only the fast abort is reset; an `abortflag` that is still set stops the load during
  // initialisation, which then returns 1.
  fastabortflag = 0;
  inst->beforeload(kind == loadrerun ? 1 : 0);
  pop->savemarkers[0] = pop->savemarkers[1] = -1;
  if (kind == loadrerun) {
    if (pop->instancestate < 1) {
      showmsg(-1, "%cNo problem%c defined. ", emphasis, emphasis);
      return 0;
    }
    // A rerun keeps the loaded instance and its prepared individuals, and goes directly to the
    // initialisation.
    inst->preparererun(pop);
  } else {
    // The old instance is cleared and the state set to 0 before the new one is read, so a failed
    // load cannot pass for the previous problem.
    if (pop->instancestate != 0) {
      inst->clearinstance();
      pop->instancestate = 0;
    }
    int32_t loaded;
    if (kind == loadrandom) {
      // Emptied so that the test further down can tell whether `randominstance` gave a name; if
      // not, "RANDOM" is used.
      inst->name[0] = '\0';
      loaded = inst->randominstance(0, pop);
    } else {
      std::snprintf(pop->popname, sizeof pop->popname, "%s", path);
      loaded = inst->readinstancefile(path, 0, pop, 1);
    }
    if (loaded == 0) {
      std::snprintf(inst->name, sizeof inst->name, "UNDEFINED");
      return 0;
    }
    // Set before the individuals are prepared: if that fails, the state still says that an
    // instance is loaded, and the next load clears it.
    pop->instancestate = 1;
    pop->linefreed = 0;
    if (kind == loadfile) {
      pop->instancefromfile = 1;
      std::snprintf(inst->name, sizeof inst->name, "%s", path);
    } else if (inst->name[0] == '\0') {
      std::snprintf(inst->name, sizeof inst->name, "RANDOM");
    }
    if (!prepareindividuals(pop, inst, true))
      return 0;
  }
  return initialiseloaded(pop);
}

} // namespace

// Follows the same order as `loadcommon` but without `beforeload`, and it leaves the instance name
// and `fastabortflag` as they are.
int32_t loadhandle(population* pop, intptr_t handle)
{
  instance* inst = pop->inst;
  if (pop->instancestate != 0) {
    inst->clearinstance();
    pop->instancestate = 0;
  }
  if (!inst->loadinstance(handle))
    return 0;
  pop->instancestate = 1;
  pop->linefreed = 0;
  if (!prepareindividuals(pop, inst, true))
    return 0;
  return initialiseloaded(pop);
}

int32_t loadrandominstance(population* pop) { return loadcommon(pop, loadrandom, nullptr); }

int32_t loadinstancefile(population* pop, const char* path) { return loadcommon(pop, loadfile, path); }

int32_t reruninstance(population* pop) { return loadcommon(pop, loadrerun, nullptr); }

// Clearing `hostdata` also stops `optimizeloop` and `finishinit` from publishing solutions to the
// host. Calling this with nothing loaded is harmless: only the fields are reset.
void releaseline(population* pop)
{
  if (pop->instancestate != 0) {
    pop->inst->clearinstance();
    pop->instancestate = 0;
  }
  pop->linefreed = 0;
  pop->hostdata = 0;
}

// The tests go from the most basic lack to the most specific, so the log gives the first reason
// that applies.
bool searchable(const population* pop)
{
  if (pop->instancestate == 0) {
    txtwrite(stylered, "Must load an instance.\n");
    return false;
  }
  if (pop->instancestate < 2) {
    txtwrite(stylered, "The line loaded was not prepared: there is no search to go on.\n");
    return false;
  }
  if (pop->linefreed != 0) {
    txtwrite(stylered, "The line's data was freed: its search cannot go on.\n");
    return false;
  }
  return true;
}

bool holdssolution(const population* pop)
{
  if (pop->linefreed == 0 && hasbestsolution(pop))
    return true;
  showmsg(-1, "The line loaded has no solution yet: there is nothing to save.");
  return false;
}

bool hasbestsolution(const population* pop)
{
  // Without the test for P, an empty population would pass the loop below and claim a solution.
  if (pop->instancestate < 2 || pop->P == 0)
    return false;
  for (uint32_t k = 0; k < pop->P; ++k)
    if (pop->indis[k]->initialised == 0)
      return false;
  return true;
}

int32_t canclosecore(population* pop)
{
  // A requested stop closes without asking the user.
  if (stopping())
    return 1;
  // An answer from 0 to 127 is final and is returned as it is. Anything else, or having no
  // instance, leaves the decision to the checks below.
  int32_t opinion = pop->inst != nullptr ? pop->inst->canclose(pop) : -1;
  if (opinion >= 0 && opinion <= 127)
    return opinion;
  // The first marker is compared with the current generation: 120 at generation 150 counts as
  // unsaved, 150 does not.
  bool unsaved = pop->savemarkers[0] == -1 || pop->savemarkers[0] < pop->generation;
  // The question stands last, so the user is asked only when a prepared population has unsaved
  // results; answering no keeps the engine open.
  if (pop->instancestate > 1 && unsaved && pop->resultssaved == 0 && !askyn(-1, "Results not saved. Lose them?"))
    return 0;
  return 1;
}

bool openresultfile(population* pop, const char* path, uint32_t rank, replacingfile& file)
{
  // Through a link, the file it points to is replaced and the link stays.
  std::string target = path;
  struct stat status {};
  // `replacingfile` refuses symbolic links, so the link is resolved first. For a dangling link
  // `realpath` gives null, the target remains the link itself and the open below refuses it.
  if (::lstat(path, &status) == 0 && S_ISLNK(status.st_mode))
    if (char* linked = ::realpath(path, nullptr); linked != nullptr) {
      target = linked;
      // `realpath` allocated this buffer because it was given none, so it is released here after
      // the copy.
      std::free(linked);
    }
  switch (file.open(target)) {
  case replacingfile::opening::opened:
    break;
  case replacingfile::opening::notregular:
    showmsg(-1, "\"%s\" is not a regular file: the solution is not saved there.", path);
    return false;
  case replacingfile::opening::failed:
    showmsg(-1, "Can't open \"%s\" for writing.", path);
    return false;
  }
  std::FILE* out = file.stream();
  std::fprintf(out, ";Results of Genetic Algorithm QNGA/QNGRP/QNORD/QNPRO/QNSTD\n");
  std::fprintf(out, ";\n");
  std::fprintf(out, ";Datasource: %s\n", pop->inst != nullptr ? pop->inst->name : "");
  std::fprintf(out, ";\n");
  std::fprintf(out, ";%lu generation(s)\n;%lu evaluations\n;%s elapsed time\n",
               static_cast<unsigned long>(pop->bestfoundgen), static_cast<unsigned long>(pop->bestfoundevals),
               elapsedtext(pop->bestfoundtime / 100));
  std::fprintf(out, ";\n;\n");
  // The printed number is one below the argument: rank 3 gives "Solution rank 2:", and rank 1 the
  // member at rank 0.
  if (rank > 0)
    std::fprintf(out, ";Solution rank %u:\n", rank - 1);
  else
    std::fprintf(out, ";Best solution:\n");
  std::fprintf(out, ";\n");
  // Only the header is written so far, and into the temporary file. The caller adds the solution
  // and calls `commit`; if `file` is dropped before that, the old target stays.
  return true;
}
