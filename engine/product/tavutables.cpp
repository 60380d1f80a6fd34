// The run tables of the product.
#include "engine/product/tavutables.h"

#include <new>

// Holds the storage for the run tables that set-up fills and the search reads, and the code that
// condenses a station's attribute tests and builds the byte matrices. A matrix goes through
// `make`, then cell writes, then `indexrows`, then `indexkept`, which calls `indexkeptby` last;
// each step reads what the one before it left. `freetavutables` empties the allocated tables
// between runs.
uint16_t nbrws = 0;
uint8_t positionmode = 0;

uint32_t wsattribmask[MAXNBWS] = {};
uint32_t opattribmask[MAXNBROBJ] = {};
// An all-ones group is met by any mask that is not 0, so it adds nothing to the kind test.
uint32_t groupmask[4] = {kindbits, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};

uint32_t stationneeds(uint32_t stationmask, uint32_t (&needs)[std::size(groupmask)])
{
  uint32_t count = 0;
  for (uint32_t g : groupmask) {
    if (g == 0)
      continue;
    const uint32_t need = stationmask & g;
    bool implied = false;
    // A kept need that lies inside the new one already forces it: with 1 kept, a new need of 3 is
    // skipped.
    for (uint32_t k = 0; k < count && !implied; ++k)
      implied = (needs[k] & ~need) == 0;
    if (implied)
      continue;
    // The kept ones that contain the new one go.
    uint32_t kept = 0;
    // Compacts in place, as `kept` never passes `k`; a new need of 1 drops a kept 3. A need of 0
    // drops all others, then implies every later one, so the answer is a single 0 that no mask can
    // meet.
    for (uint32_t k = 0; k < count; ++k)
      if ((need & ~needs[k]) != 0)
        needs[kept++] = needs[k];
    needs[kept] = need;
    count = kept + 1;
  }
  return count;
}

double peaktimeweight = 0.0;
std::atomic<double> userpeaktimeweight{0.0};
std::atomic<uint8_t> peakweightbyuser{0};

double totalduration = 0.0;
double baseworkshare = 0.0;
double opoperduration[MAXNBROBJ] = {};
std::vector<double> lineopduration;
std::vector<uint8_t> lineopoperators;
std::vector<std::vector<double>> lineopvariantdurations;
std::vector<std::vector<double>> opvariantdurations;
std::vector<double> countedlineopduration;
std::vector<std::vector<double>> countedlinevariantdurations;
std::vector<std::vector<double>> countedopvariantdurations;

uint8_t wsoperators[MAXNBWS] = {};
double wsidealtime[MAXNBWS] = {};
double wscycletime[MAXNBWS] = {};
double wspeaklimit[MAXNBWS] = {};

std::vector<uint32_t> wsoperposexpanded[MAXNBWS];
uint32_t wspositionmask[MAXNBWS] = {};
std::vector<oppositionrecord> lineoppositions;
oppositionrecord oppositionsets[MAXNBROBJ];
uint32_t oppositionmask[MAXNBROBJ] = {};

uint16_t opdriftprev[MAXNBROBJ] = {};
uint16_t opdriftnext[MAXNBROBJ] = {};
uint16_t opdrifthead[MAXNBROBJ] = {};
std::vector<uint16_t> driftheads;

uint16_t opfixedws[MAXNBROBJ] = {};
uint8_t wsholdsfixed[MAXNBWS] = {};

std::vector<uint16_t> linkrows[MAXNBLINKS];

std::vector<std::vector<int16_t>> opopenfloor;
std::vector<uint16_t> opdescentclass;
std::vector<uint16_t> fixoperations;
std::vector<uint64_t> fillableops;
uint32_t fillablewords = 0;
bytematrix forwarddistance;
bytematrix backwarddistance;
bytematrix sharedvariant;

badattribtailstore badtails;

bool bytematrix::make(uint32_t n)
{
  clear();
  try {
    cells_.assign(static_cast<size_t>(n) * n, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Set only after the allocation succeeded, so a failed `make` leaves size 0.
  n_ = n;
  return true;
}

bool bytematrix::indexrows()
{
  rowstarts_.clear();
  columns_.clear();
  try {
    rowstarts_.reserve(static_cast<size_t>(n_) + 1);
    rowstarts_.push_back(0);
    for (uint32_t i = 0; i < n_; ++i) {
      const uint8_t* cells = row(i);
      for (uint32_t j = 0; j < n_; ++j)
        if (cells[j] != 0)
          columns_.push_back(static_cast<uint16_t>(j));
      rowstarts_.push_back(static_cast<uint32_t>(columns_.size()));
    }
  } catch (const std::bad_alloc&) {
    // Without offsets `nonzero` answers an empty span for every row, so no half-built list is
    // read.
    rowstarts_.clear();
    columns_.clear();
    return false;
  }
  return true;
}

// Turns the row lists into column lists by a counting sort. With n = 3 and kept rows {1}, {1, 2},
// {} the starts become 0, 0, 2, 3 and the rows 0, 1, 1.
void bytematrix::indexkeptby()
{
  // Counted per column, then each row put in its columns' places; the
  // rows come in ascending order.
  keptbystarts_.assign(static_cast<size_t>(n_) + 1, 0);
  for (uint16_t j : keptcolumns_)
    ++keptbystarts_[j + 1u];
  for (uint32_t j = 0; j < n_; ++j)
    keptbystarts_[j + 1] += keptbystarts_[j];
  keptbyrows_.assign(keptcolumns_.size(), 0);
  // Write cursors are a copy, because `keptby` still needs the starts unmoved.
  std::vector<uint32_t> next(keptbystarts_.begin(), keptbystarts_.end() - 1);
  for (uint32_t i = 0; i < n_; ++i)
    for (uint16_t j : kept(i))
      keptbyrows_[next[j]++] = static_cast<uint16_t>(i);
}

void bytematrix::clear()
{
  cells_.clear();
  cells_.shrink_to_fit();
  rowstarts_.clear();
  rowstarts_.shrink_to_fit();
  columns_.clear();
  columns_.shrink_to_fit();
  keptstarts_.clear();
  keptstarts_.shrink_to_fit();
  keptcolumns_.clear();
  keptcolumns_.shrink_to_fit();
  keptvalues_.clear();
  keptvalues_.shrink_to_fit();
  keptbystarts_.clear();
  keptbystarts_.shrink_to_fit();
  keptbyrows_.clear();
  keptbyrows_.shrink_to_fit();
  n_ = 0;
}

void freetavutables()
{
  forwarddistance.clear();
  backwarddistance.clear();
  sharedvariant.clear();
  opopenfloor.clear();
  opdescentclass.clear();
  fixoperations.clear();
  fillableops.clear();
  // The stride goes to 0 together with the bit sets it indexes.
  fillablewords = 0;
  lineopvariantdurations.clear();
  opvariantdurations.clear();
  lineopduration.clear();
  countedlineopduration.clear();
  countedlinevariantdurations.clear();
  countedopvariantdurations.clear();
  lineopoperators.clear();
  lineoppositions.clear();
  for (std::vector<uint32_t>& positions : wsoperposexpanded)
    positions.clear();
  for (std::vector<uint16_t>& rows : linkrows)
    rows.clear();
  driftheads.clear();
}
