#include "engine/app/runscope.h"

#include <cstdint>
#include <mutex>
#include <thread>

#include "engine/api/channels.h"

namespace {

// The thread that holds the run, how many scopes it holds (joining and
// ending scopes nest in the scope they entered) and whether the outermost one admits
// joining scopes; guarded by `runlock`.
std::mutex runlock;
std::thread::id runholder;
uint32_t rundepth = 0;
bool runadmits = false;

} // namespace

runscope::runscope(const char* what, mode how)
{
  {
    std::lock_guard lock(runlock);
    const std::thread::id self = std::this_thread::get_id();
    held_ = rundepth == 0 || (runholder == self && (how == mode::ending || (how == mode::joining && runadmits)));
    if (held_) {
      if (rundepth == 0)
        runadmits = how == mode::admitting;
      runholder = self;
      ++rundepth;
    }
  }
  if (!held_)
    txtwrite(styleboldred, "%s refused: a run is active.\n", what);
}

runscope::~runscope()
{
  if (!held_)
    return;
  std::lock_guard lock(runlock);
  if (--rundepth == 0) {
    runholder = std::thread::id();
    runadmits = false;
  }
}

bool runactive()
{
  std::lock_guard lock(runlock);
  return rundepth != 0;
}
