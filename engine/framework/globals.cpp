#include "engine/framework/globals.h"

instance* curinstance = nullptr;
individual* templateindi = nullptr;
population* gapopulation = nullptr;
FITTYPE* fittemplate = nullptr;
groupinfo* infotemplate = nullptr;

uint8_t statuseverygen = 0;
uint32_t tracememory = 0;
float crossoverrate = 1.0f;
uint8_t reinsertgroups = 1;
uint32_t statusstep = 10;

uint32_t presetpopsize = 0;
uint32_t threadconfig = 0;
uint8_t threadconfigset = 0;
std::atomic<uint32_t> popsavestep{0};

namespace {

// Every thread counts into these at each comparison: they fill a cache line
// of their own, so the counting does not take away the lines of the flags
// and settings every thread polls.
struct alignas(64) comparisoncounters {
  std::atomic<unsigned long> mismatches{0};
  std::atomic<unsigned long> comparisons{0};
  std::atomic<unsigned long> computations{0};
};

comparisoncounters counters;

} // namespace

std::atomic<unsigned long>& hashmismatches = counters.mismatches;
std::atomic<unsigned long>& genotypecomparisons = counters.comparisons;
std::atomic<unsigned long>& hashcomputations = counters.computations;
