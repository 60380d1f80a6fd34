#ifndef KV_ENGINE_PRODUCT_TAVUTHDATA_H
#define KV_ENGINE_PRODUCT_TAVUTHDATA_H

#include <cstdint>
#include <vector>

#include "engine/layers/multiproduct/mplbthdata.h"
#include "engine/linefile/linelimits.h"
#include "engine/product/fixedreach.h"
#include "engine/product/operatorslots.h"
#include "engine/product/pertstationtime.h"

/// The work arrays of one thread of a product search, made by
/// `tavuinstance::allocthreadarrays` for a line of n line-file operations
/// (n >= N, the solver operations) and bound to the individual the thread
/// works on. Only that thread writes them.

/// Work space of the station timing: the timing unit's own scratch and
/// timelines, and what one station timing over the variants keeps
/// meanwhile.
struct pertbodyarrays {
  pertscratch scratch;             ///< the timing unit's work space
  perttimelines timelines;         ///< the operators' timelines of the last timing
  perttimelines keptlines;         ///< those of the variant whose schedule is kept
  std::vector<uint16_t> setops;    ///< the operations timed (solver or line-file numbers), n + 1
  std::vector<float> keptstarts;   ///< per entry of `setops`: its start in the schedule kept for it
  std::vector<float> kepttimes;    ///< per entry of `setops`: its critical-path time there
  std::vector<double> keptvalue;   ///< per entry: the makespan value of the variant kept for it
  std::vector<uint8_t> keptheld;   ///< per entry: that variant holds the operation
  std::vector<uint8_t> kepttaken;  ///< per entry: kept from the variant just timed
  std::vector<uint8_t> keptcounts; ///< per entry: operators working on it there
  std::vector<uint8_t> keptoperators; ///< per entry, room for every station operator: who they are
  std::vector<uint16_t> entryof;   ///< per operation (n) in the set: its entry
  std::vector<uint8_t> inset;      ///< per operation (n): in the set being timed
  std::vector<float> varianttimes; ///< per variant: its makespan value in this timing
  std::vector<double> variantloads;///< per operator and variant: its load in this timing
  std::vector<double> operatorpeak;///< per operator: its largest load over the variants
  std::vector<uint8_t> recompute;  ///< per variant: to be timed again (not taken from the station)

  /// Sizes the arrays for n operations; false when memory runs out.
  bool allocate(uint32_t n);
};

/// Operation orders of the placement: ready list, candidates, remaining
/// predecessor counts, the station of each operation, and a saved
/// assignment and order as the placement's fallback (n each).
struct oporderarrays {
  std::vector<uint16_t> ready;
  std::vector<uint16_t> candidates;
  std::vector<uint16_t> predcounts;
  std::vector<uint16_t> stations;
  std::vector<uint16_t> savedstations;
  std::vector<uint16_t> savedorder;
  /// The placement walk: per operation, the station that tested it last
  /// and whether it refused it.
  std::vector<uint16_t> tested;
  /// The draws of a shuffle of up to n places, made before its swaps.
  std::vector<uint32_t> steps;
  /// The refill of empty stations: each operation's station, the latest
  /// station of its placed predecessors and the earliest of its placed
  /// successors (`tavunone` none).
  std::vector<uint16_t> fillstations;
  std::vector<uint16_t> predlatest;
  std::vector<uint16_t> succearliest;
  /// The refill's bucket lists of operations by those two stations, by
  /// their own stations and by their earliest stations (next, previous
  /// and bucket of each, for each list: 12 n), and its bit sets of n
  /// operations (ten of them).
  std::vector<uint16_t> filllinks;
  std::vector<uint64_t> fillbits;
  /// The placement walk: the stations of the fixed operations each
  /// operation must precede, for the walk's fixed stations.
  fixedreach reach;

  bool allocate(uint32_t n);
};

/// One level of the attribute search's backtracking: a status word, the
/// station masks and every operation's latest station as the level was
/// entered, and the level's candidate masks (at most one per station left)
/// with the position of the next one to try.
struct attributelevel {
  uint32_t status = 0;
  uint32_t masks[MAXNBWS] = {};
  std::vector<uint16_t> bounds; ///< n
  uint32_t candidates[MAXNBWS] = {};
  uint16_t count = 0;
  uint16_t next = 0;
};

/// Work space of the attribute search (the placement's earliest
/// heuristic): arrays of n elements whose roles the search gives them, and
/// 257 level snapshots (one per station level and one spare).
struct earliestheurarrays {
  static constexpr uint32_t levelcount = MAXNBWS + 1;

  std::vector<uint8_t> bytes[2];    ///< n bytes each
  std::vector<uint16_t> words[8];   ///< n 16-bit each
  std::vector<uint32_t> masks;      ///< n 32-bit
  std::vector<uint8_t> records6;    ///< n records of 6 bytes
  std::vector<uint64_t> boundsets;  ///< per station, a bit set of n operations (those with that bound)
  /// The distance step: the bounds as its last call left them, and the
  /// places in the topological order still to settle (a bit set of n).
  std::vector<uint16_t> lastbounds;
  std::vector<uint64_t> unsettled;
  /// Where a bound lowered to `landingtarget` lands, per class of
  /// descent (`opdescentclass`), under the masks of the bound step that
  /// asks: `landings[c]` holds while `landingstamps[c]` is `landingstamp`;
  /// another target takes a new stamp, and every step starts without one
  /// (`nolandingtarget`).
  static constexpr int32_t nolandingtarget = INT32_MIN;
  std::vector<uint32_t> landingstamps; ///< n
  std::vector<int16_t> landings;       ///< n
  uint32_t landingstamp = 0;
  int32_t landingtarget = nolandingtarget;
  std::vector<attributelevel> levels;

  bool allocate(uint32_t n);
};

/// Work space of the station timing with changes (the changed operation
/// lists) and of the replacement search of the local improvement.
struct repladdarrays {
  std::vector<uint16_t> stationops; ///< the station's operations with the changes, n + 1
  std::vector<uint16_t> expanded;   ///< the same as line-file operations, n + 1
  std::vector<uint16_t> added;      ///< n
  std::vector<uint16_t> removed;    ///< n
  std::vector<uint16_t> lists[6];   ///< replacement search: n + 1, n + 1, n + 2, n, n, n
  std::vector<uint32_t> values;     ///< replacement search: n 32-bit

  bool allocate(uint32_t n);
};

/// One station of a parent as the child building sees it.
struct parentstation {
  uint16_t station = 0; ///< its station number
  uint16_t group = 0;   ///< its group in the parent
  uint8_t used = 0;     ///< given already, or never to be given (the parent's most loaded)
  double ratio = 0.0;   ///< its load over its cycle time
};

/// Work space of the child building of the crossover: the stations of
/// both parents, what the child inherited so far, the stations each
/// operation may still take, and the outcome of the last attribute search
/// that accepted a station.
struct stdopersarrays {
  std::vector<parentstation> parents[2]; ///< donor, receiver: n each (a parent has fewer groups)
  uint16_t parentcount[2] = {};
  uint8_t taken[MAXNBWS] = {};           ///< per station number: the child inherited it
  std::vector<uint8_t> inherited;        ///< per operation: on an inherited station
  std::vector<uint16_t> earliest;        ///< per operation: its earliest station (W: none left)
  std::vector<uint16_t> latest;          ///< per operation: its latest station, 0xFFFF no bound
  std::vector<uint16_t> acceptedfixed;   ///< the fixed-station table as the last station was accepted
  std::vector<uint16_t> bounds;          ///< the latest stations the last accepting search returned
  uint32_t masks[MAXNBWS] = {};          ///< the station masks it chose
  std::vector<uint16_t> fallbackstations;///< its tested assignment: the station of every operation
  std::vector<uint16_t> fallbackorder;   ///< and the order of that assignment
  uint8_t searched = 0;                  ///< a search accepted a station
  uint8_t fallbackvalid = 0;             ///< that search left its tested assignment

  bool allocate(uint32_t n);
};

/// The work record of one thread of a product search: the multi-product
/// record (grouping and sliding arrays) and the product's five records.
/// The timing unit keeps its working precedence lists in its own scratch,
/// so the record holds no copies of the precedence tables.
struct tavuthdatatype : mplbthdatatype {
  pertbodyarrays* pertbody = nullptr;
  oporderarrays* oporder = nullptr;
  earliestheurarrays* earliestheur = nullptr;
  repladdarrays* repladd = nullptr;
  stdopersarrays* stdopers = nullptr;

  /// Makes the five records for n line-file operations; false as soon as
  /// one cannot be made (those made stay, for `freerecords`).
  bool allocrecords(uint32_t n);
  /// Frees the five records.
  void freerecords();
};

#endif
