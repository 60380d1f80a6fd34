// The process's end while a close during a run asks "Shutdown already
// underway.\rForce an immediate exit?". A close asks so when it finds the
// shut-down under way while the run thread still runs: after a search that
// could not start, whose thread then ends at once, so that no road through
// the shipped library stays in that state long enough to close in it. This
// program links the library's units instead, and leaves the search running
// in the state such a search leaves; the host ends the process on a thread
// of its own 200 ms after the question came up, in a child process watched
// with a bound, as the tests of the shipped library's exits do.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/api/tavumgga.h"
#include "tests/ui/exitchild.h"
#include "ui/jdllmain.h"
#include "ui/uiglobals.h"

namespace {

TEST(ProcessExit, AnExitWhileACloseOffersToForceTheExitEndsTheProcessWithItsCode)
{
  expectclean(inchild([] {
    startbridge(
        [] { return Bridge{jlibsetup, jlibmain, GAreleasename, MMIreleasename, abortrequest, setcallbackfunc}; },
        "-t40");
    const bool asked = waitforbox("Shutdown already underway.", [](QMainWindow& main) {
      if (generationseen.load() >= 1) {
        // As the search that could not start leaves it.
        ShuttingDown = true;
        closelater(main);
      }
    });
    if (!asked)
      std::_Exit(gaveup);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::exit(exitcode);
  }));
}

} // namespace
