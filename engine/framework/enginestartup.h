#ifndef KV_ENGINE_FRAMEWORK_ENGINESTARTUP_H
#define KV_ENGINE_FRAMEWORK_ENGINESTARTUP_H

#include <cstdint>
#include <new>

class FITTYPE;
class groupinfo;
class groupinstance;
class individual;

/// The classes of one problem the engine is started with, as makers of a
/// new object each (null when memory runs out): its group information, its
/// score, its individual and its instance.
struct engineclasses {
  groupinfo* (*newinfo)();
  FITTYPE* (*newfitness)();
  individual* (*newindividual)();
  groupinstance* (*newinstance)();
};

/// A maker for `engineclasses`: a new T, as its base class `Base`.
template <typename T, typename Base> Base* makeobject() { return new (std::nothrow) T; }

/// Builds the engine's working objects: the log and work semaphores, the
/// start-up settings, the group-information and fitness templates, the
/// template individual, the population (`popsize` members unless a preset
/// size is set; worker threads after `threadconfig`), the instance (made
/// after the population: its constructor may already talk to the host),
/// and the binding of the instance to the population, which starts the
/// worker threads.
///
/// @return false when the engine is already started (nothing changes), or
///   when an object could not be made: that is reported once on the log,
///   everything made is freed and every engine global is null.
/// Thread: the host's window thread, before any run.
bool startengine(const engineclasses& classes, uint32_t popsize);

/// Stops the population (and with it the worker threads), then frees the
/// instance, the template individual and the fitness and group-information
/// templates, whichever exist, and the scratch of every thread
/// (`freethreadscratch`); the engine globals are null afterwards.
/// Thread: the thread that started the engine, after the last run.
void stopengine();

#endif
