// The exports that save solutions and the instance.
#include "engine/api/channels.h"
#include "engine/api/runflags.h"
#include "engine/api/tavumgga.h"
#include "engine/app/runscope.h"
#include "engine/framework/globals.h"
#include "engine/framework/individual.h"
#include "engine/framework/instance.h"
#include "engine/framework/population.h"
#include "engine/framework/replacingfile.h"
#include "engine/framework/runcontrol.h"

namespace {

// Null without a population and also while no output solution is set, so this one test covers both
// and has to come before `holdssolution(gapopulation)`.
individual* output() { return gapopulation != nullptr ? gapopulation->solution2output : nullptr; }

// Writes `solution` to `path` under the header of `rank` (0 the best,
// r + 1 the member at rank r). The file at `path` is replaced only by a
// text written whole: a failed write leaves it as it was.
bool writesolution(individual* solution, const char* path, uint32_t rank)
{
  replacingfile file;
  if (!openresultfile(gapopulation, path, rank, file))
    return false;
  // `commit` is reached only when `savesolution` succeeded, because `||` stops at the first
  // failure; both failures give the same message.
  if (!solution->savesolution(file.stream()) || !file.commit()) {
    showmsg(-1, "%cCan't write%c the solution. ", emphasis, emphasis);
    return false;
  }
  return true;
}

// Marks the current generation as saved. The population is not tested here, so callers come only
// after their own null tests and a successful `writesolution`.
void recordsaved() { gapopulation->savemarkers[0] = gapopulation->generation; }

} // namespace

extern "C" const char* getsavefilefilter(void)
{
  return templateindi != nullptr ? templateindi->getsavefilefilter() : nullptr;
}

extern "C" uint8_t beforesavesolution(void)
{
  runscope active("beforesavesolution");
  if (!active)
    return 0;
  // Cleared only once the scope is held: a call refused during a search returns above and leaves a
  // stop asked of that search in place.
  abortflag = 0;
  if (output() == nullptr || !holdssolution(gapopulation))
    return 0;
  return output()->beforesavesolution() ? 1 : 0;
}

extern "C" uint8_t savesolution(const char* path)
{
  runscope active("savesolution");
  if (!active)
    return 0;
  abortflag = 0;
  if (output() == nullptr || path == nullptr || !holdssolution(gapopulation))
    return 0;
  if (!writesolution(output(), path, 0))
    return 0;
  recordsaved();
  return 1;
}

extern "C" uint8_t savesolindi(int32_t index, const char* path)
{
  runscope active("savesolindi");
  if (!active)
    return 0;
  abortflag = 0;
  // The null tests come first because `P` is read through the population. With P = 50, indices 0
  // to 49 pass.
  if (gapopulation == nullptr || templateindi == nullptr || path == nullptr || index < 0 ||
      static_cast<uint32_t>(index) >= gapopulation->P || !holdssolution(gapopulation))
    return 0;
  uint32_t rank = static_cast<uint32_t>(index);
  individual* solution = rank == 0 ? templateindi : gapopulation->atrank(rank);
  // Index 0 writes `templateindi` under header 0; index 1 gives header 2 and index 4 gives 5, so
  // header 1 is not produced here.
  if (!writesolution(solution, path, rank == 0 ? 0 : rank + 1))
    return 0;
  // Another member's file does not count as a save of the best, so the marker stays as it was.
  if (rank == 0)
    recordsaved();
  return 1;
}

extern "C" int32_t savesolutiondirect(void)
{
  runscope active("savesolutiondirect");
  if (!active)
    return 0;
  abortflag = 0;
  if (output() == nullptr || !holdssolution(gapopulation))
    return 0;
  return output()->savesolutiondirect();
}

extern "C" uint8_t saveinstance(const char* path)
{
  runscope active("saveinstance");
  if (!active)
    return 0;
  abortflag = 0;
  if (curinstance == nullptr || path == nullptr)
    return 0;
  // The population may be null here and is passed on as it is; any nonzero answer becomes 1.
  return curinstance->saveinstance(path, gapopulation) != 0 ? 1 : 0;
}

extern "C" uint8_t savepopulation(const char* path)
{
  runscope active("savepopulation");
  if (!active)
    return 0;
  abortflag = 0;
  showmsg(-1, "Tried to save population\nto %s", path != nullptr ? path : "");
  return 0;
}

extern "C" uint8_t loadpopulation(const char* path)
{
  runscope active("loadpopulation");
  if (!active)
    return 0;
  abortflag = 0;
  instanceready = 0;
  showmsg(-1, "Tried to load population\nfrom %s", path != nullptr ? path : "");
  return 0;
}
