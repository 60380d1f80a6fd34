/*
 * Checks that starting the engine fills a set of process-wide globals once and that stopping it
 * clears them again. A table of factories decides the class of each object the start-up makes; one
 * test passes a complete table, the other replaces one factory at a time with one that yields
 * null. Both tests judge the outcome by the same globals, so each has to leave them null: a
 * start-up that finds the engine already running is refused.
 */
#include "engine/framework/enginestartup.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/api/channels.h"
#include "engine/framework/fitness.h"
#include "engine/framework/globals.h"
#include "engine/framework/population.h"
#include "tests/support/recordinghost.h"
#include "tests/support/toyproblem.h"

namespace {

// Takes the place of makeobject in a class table; its null result is what the start-up sees as an
// object that could not be made.
template <typename Base>
Base* none()
{
  return nullptr;
}

// The entries are positional: group information, fitness, individual, instance. The failure table
// below depends on the same order.
const engineclasses toyclasses = {makeobject<toyinfo, groupinfo>, makeobject<Dfitness, FITTYPE>, makeobject<toyindi, individual>,
                                  makeobject<toyinstance, groupinstance>};

bool nothingstarted()
{
  return gapopulation == nullptr && curinstance == nullptr && templateindi == nullptr && fittemplate == nullptr &&
         infotemplate == nullptr;
}

TEST(EngineStartup, StartsOnceAndStopsWhateverExists)
{
  recordinghost host;
  ASSERT_TRUE(startengine(toyclasses, 12));
  EXPECT_EQ(gapopulation->P, 12u);
  EXPECT_EQ(gapopulation->inst, curinstance);
  EXPECT_EQ(gapopulation->bestcopy, templateindi);
  EXPECT_NE(infotemplate, nullptr);
  EXPECT_EQ(statuseverygen, 1);
  EXPECT_EQ(tracememory, 20u);
  // A second start-up changes nothing.
  population* first = gapopulation;
  // Asking for 30 here and still finding P at 12 shows that a refused call does not resize the
  // running population.
  EXPECT_FALSE(startengine(toyclasses, 30));
  EXPECT_EQ(gapopulation, first);
  EXPECT_EQ(gapopulation->P, 12u);
  stopengine();
  EXPECT_TRUE(nothingstarted());
  stopengine(); // nothing left: harmless
  EXPECT_TRUE(nothingstarted());
}

// Each object in turn cannot be made: the start-up says so once, frees what
// it made (LeakSanitizer checks that) and leaves every global null.
TEST(EngineStartup, AFailureIsReportedOnceAndLeavesNothing)
{
  struct {
    const char* what;
    engineclasses classes;
  } cases[] = {
      {"group information template",
       {none<groupinfo>, makeobject<Dfitness, FITTYPE>, makeobject<toyindi, individual>, makeobject<toyinstance, groupinstance>}},
      {"fitness template", {makeobject<toyinfo, groupinfo>, none<FITTYPE>, makeobject<toyindi, individual>, makeobject<toyinstance, groupinstance>}},
      {"template individual",
       {makeobject<toyinfo, groupinfo>, makeobject<Dfitness, FITTYPE>, none<individual>, makeobject<toyinstance, groupinstance>}},
      {"instance", {makeobject<toyinfo, groupinfo>, makeobject<Dfitness, FITTYPE>, makeobject<toyindi, individual>, none<groupinstance>}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    recordinghost host;
    EXPECT_FALSE(startengine(c.classes, 8));
    EXPECT_TRUE(nothingstarted());
    std::vector<recordinghost::logline> failures;
    // Other log lines may appear in any number; just the bold red ones count as failure reports.
    for (const recordinghost::logline& line : host.log())
      if (line.style == styleboldred)
        failures.push_back(line);
    ASSERT_EQ(failures.size(), 1u) << host.logtext();
    // The case name is part of the expected message, so the names in the table must match the
    // engine's wording exactly.
    EXPECT_EQ(failures[0].text, std::string("Engine start-up failed: no memory for the ") + c.what + ".\n");
  }
}

} // namespace
