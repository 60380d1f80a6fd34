// Per-thread scratch areas of the group-level cycle test.
#include "engine/layers/linebalancing/cyclescratch.h"

#include <cstddef>

#include "engine/framework/threadscratch.h"

// Gives each thread its own growing set of work arrays, sized together for the largest object
// count asked for, so that the size of nodeof alone answers for all.
void cyclescratch::reserve(uint32_t objects)
{
  std::size_t size = objects + 1u;
  if (nodeof.size() >= size)
    return;
  predlevels.resize(size);
  succlevels.resize(size);
  nodeof.resize(size);
  frontier.resize(size);
  reached.resize(size);
  marks.resize(size);
  indegree.resize(size);
  ready.resize(size);
  peeled.resize(size);
}

cyclescratch& cyclescratchofthread()
{
  thread_local constinit threadscratch<cyclescratch> scratch;
  return scratch.get();
}
