#ifndef KV_ENGINE_FRAMEWORK_JOBRECORD_H
#define KV_ENGINE_FRAMEWORK_JOBRECORD_H

#include <atomic>
#include <cstdint>

/// Job codes of the population's job list.
enum jobcode : uint16_t {
  jobinitialise = 19,
  jobcrossover = 22,
  jobmutate = 24,
  jobstrongmutate = 25,
  jobevaluate = 26,
  jobauxbest = 28,
  jobstop = 29,
};

/// States of a job.
enum jobstate : uint8_t {
  jobdone = 0,
  jobfinished = 1, ///< finished by a worker, not yet collected
  jobhandedout = 2,
  jobpending = 3,
  jobcancelled = 4,
};

/// One numbered piece of work of a generation. The master writes a record
/// before the dispatch; the thread that runs it takes it by moving its state
/// from pending to handed out, and the master reads it again only after its
/// state says finished.
struct jobrecord {
  uint16_t subject = 0; ///< member to build, mutate or evaluate; child 1 of a crossover
  uint16_t second = 0;  ///< child 2 of a crossover; the index given to `initialize`
  uint16_t parent1 = 0;
  uint16_t parent2 = 0;
  uint32_t seed = 0;    ///< random state loaded before the job runs
  uint16_t code = 0;
  int32_t worker = -1;  ///< index of the worker that runs it
  std::atomic<uint8_t> state{jobdone};
};

#endif
