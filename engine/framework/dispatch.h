#ifndef KV_ENGINE_FRAMEWORK_DISPATCH_H
#define KV_ENGINE_FRAMEWORK_DISPATCH_H

#include <cstdint>

class population;
struct jobrecord;
struct threaddatatype;

/// Runs every pending job of the population's list, on the workers or on
/// the master. Answers 1 when all ran, 0 when an abort request interrupted
/// the list (the phase is recorded for the next generation step), -1 when
/// no job was pending. Before it returns, every job handed to a worker has
/// been collected: no worker touches a member after it.
int32_t dispatchjobs(population* pop, uint8_t phase);

/// Takes the next pending job of the running dispatch for the calling
/// thread (its state becomes handed out), or null when none is left or no
/// job may start any more (an abort, a request to interrupt, or the
/// dispatch hands out every job itself).
jobrecord* claimjob(population* pop);

/// Runs one job on the calling thread; 1 when it ran, 0 when it failed.
int32_t dothejob(population* pop, jobrecord* job);

/// Binds the members a job works on (its subject, and child 2 of a
/// crossover) to thread `threadnbr` and its work record.
void bindjobmembers(population* pop, jobrecord* job, int32_t threadnbr, threaddatatype* record);

#endif
