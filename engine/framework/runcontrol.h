#ifndef KV_ENGINE_FRAMEWORK_RUNCONTROL_H
#define KV_ENGINE_FRAMEWORK_RUNCONTROL_H

#include <cstdint>

class instance;
class population;
class replacingfile;

/// Stop reasons of a search.
enum stopreason : int32_t {
  reasonnone = 0,      ///< the run did not start (or failed)
  reasonuserbreak = 1,
  reasonmaxage = 2,
  reasongenstep = 3,
  reasonmaxtime = 4,
  reasonstopcondition = 5,
};

/// Binds the instance to the population and every individual and starts the
/// worker threads (the process ends with -2 when they cannot start).
void attachinstance(population* pop, instance* inst);

/// Prepares the population for the loaded instance: thread data, the
/// instance's set-up, every individual's `Postprepare`, the trace table.
/// 0 on failure, -1 when the members are to be built at the start of the run.
int32_t initpopulation(population* pop, bool reload);

/// Builds the members not built yet: 0 all were built already, 3 built now,
/// 5 a built member meets the stop condition, 1 user break (an abort before
/// or during the build; the members left are built by the next call), 255
/// failure.
int32_t finishinit(population* pop);

/// The run: generation steps until a stop reason holds (1 to 5); 0 when the
/// run could not start (no instance, or its members could not be built).
int32_t optimizeloop(population* pop, int32_t maxage, int32_t genstep, bool quiet);

/// The load operations behind the random, file and rerun exports: 0 failure,
/// 1 stopped by an abort request, -1 loaded and prepared.
int32_t loadrandominstance(population* pop);
int32_t loadinstancefile(population* pop, const char* path);
int32_t reruninstance(population* pop);

/// The load behind a line handed over by an external host: a loaded line
/// is cleared, the instance's `loadinstance` takes `handle`, every
/// individual is prepared and the population initialised. 0 failure, 1
/// stopped by an abort request, -1 loaded and prepared.
int32_t loadhandle(population* pop, intptr_t handle);

/// Calls `prepare` on every individual of the population; false (after a
/// message naming the individual) at the first failure.
bool prepareindividuals(population* pop, instance* inst, bool emphasised);

/// The line the population was prepared for is gone or about to go: the
/// host parses another line (or tries to), which frees the data the
/// population's solutions refer to. The population then holds no line (run
/// state 0): no continuation, save or hand-over reaches the old line's
/// solutions, and the next load prepares the population anew.
void releaseline(population* pop);

/// Whether a search may go on over the population: it was prepared for the
/// line that is loaded, whose data the host has not freed. False after a
/// line on the log that says why not.
bool searchable(const population* pop);

/// Whether the population holds a solution of the loaded line to save: a
/// best solution exists and the line's data is still there. False after a
/// message that says there is nothing to save.
bool holdssolution(const population* pop);

/// Whether a best solution exists: the population was initialised and
/// every member was built (an abort during the build leaves none).
bool hasbestsolution(const population* pop);

/// Whether the engine may close: 1 yes, 0 no (the user keeps unsaved results).
int32_t canclosecore(population* pop);

/// Opens `file` to replace the solution file at `path` and writes its
/// comment header (best solution when rank is 0, else member rank - 1). A
/// symbolic link names the file it points to, which is replaced while the
/// link stays. False after a message when the file cannot be opened or
/// `path` names something other than a regular file.
bool openresultfile(population* pop, const char* path, uint32_t rank, replacingfile& file);

/// Stores and reports the initialisation progress.
void initprogress(population* pop, uint32_t done, uint32_t total);

/// The population-file rotation: the backup name is deleted, the population
/// file renamed to it. Only regular files are touched; a symbolic link, in
/// either place, is left alone.
void rotatepopulationfiles(population* pop);

#endif
