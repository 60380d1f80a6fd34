// Balances a line given in the line-balancing file form (see line30.txt)
// through the line-balancing layer and prints its stations in line order.
//
// Usage: balanceline FILE [--seconds S]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/api/tavumgga.h"
#include "engine/framework/globals.h"
#include "engine/framework/population.h"
#include "engine/framework/runcontrol.h"
#include "engine/layers/binpacking/bpglobals.h"
#include "engine/layers/layerstartup.h"
#include "engine/layers/linebalancing/lbindi.h"

namespace {

// The engine's text, messages and status are dropped, so standard output carries just the report
// and the solution; questions are answered 0.
void quiettext(uint32_t, const char*) {}
void quietmessage(const char*, int32_t, int32_t) {}
uint8_t answerno(const char*, int32_t, int32_t) { return 0; }
void quietstatus(const char*) {}

// The 200 in the first text repeats the generation limit that main passes to optimizeloop; the two
// must change together.
const char* reasontext(int32_t reason)
{
  switch (reason) {
  case reasonmaxage: return "no better solution for 200 generations";
  case reasonmaxtime: return "time limit";
  case reasonstopcondition: return "theoretical minimum reached";
  default: return "stopped";
  }
}

} // namespace

int main(int argc, char** argv)
{
  // The option is accepted only after the file, as argument 2 with its value in 3.
  if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--seconds") == 0)) {
    std::fprintf(stderr, "usage: balanceline FILE [--seconds S]\n");
    return 2;
  }
  double seconds = argc == 4 ? std::strtod(argv[3], nullptr) : 10.0;
  settxtwritefunc(&quiettext);
  setmsgfunc(&quietmessage);
  setynfunc(&answerno);
  setgrstatusfunc(&quietstatus);
  if (!layerstartup(layerkind::linebalancing, 32)) {
    std::fprintf(stderr, "balanceline: the engine could not be started\n");
    return 2;
  }
  population* pop = gapopulation;
  // The loader's answer for an accepted file is -1; any other value ends the program.
  if (loadinstancefile(pop, argv[1]) != -1) {
    std::fprintf(stderr, "balanceline: '%s' is no line-balancing file the layer accepts\n", argv[1]);
    layercleanup();
    return 1;
  }
  // Whole milliseconds, the fraction cut off: 2.5 gives 2500. Zero, a negative number or text that
  // strtod cannot read gives 0.
  pop->timelimit = seconds > 0 ? static_cast<uint32_t>(seconds * 1000) : 0;
  int32_t reason = optimizeloop(pop, 200, 0, true);
  auto* best = static_cast<lbindi*>(pop->bestcopy);
  std::printf("; %u stations (theoretical minimum %u) after %d generations: %s\n", best->k, minbins,
              pop->generation.load(), reasontext(reason));
  // The solution is written while the layer is still up, and the outcome is kept for the exit
  // status.
  bool saved = best->savesolution(stdout);
  layercleanup();
  return saved ? 0 : 1;
}
