#include "engine/framework/dispatchprofile.h"

std::atomic<bool> dispatchprofiling{false};
dispatchprofile dispatchtimes;

void resetdispatchprofile()
{
  for (std::atomic<uint64_t>* sum : {&dispatchtimes.dispatches, &dispatchtimes.jobs, &dispatchtimes.dispatchns,
                                     &dispatchtimes.masterwaitns, &dispatchtimes.handovers,
                                     &dispatchtimes.handoverns})
    sum->store(0);
  for (auto& t : dispatchtimes.threads) {
    t.jobs.store(0);
    t.busyns.store(0);
    t.handedat.store(0);
  }
}
