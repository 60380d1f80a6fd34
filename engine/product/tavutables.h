#ifndef KV_ENGINE_PRODUCT_TAVUTABLES_H
#define KV_ENGINE_PRODUCT_TAVUTABLES_H

#include <atomic>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "engine/framework/objectlimit.h"
#include "engine/layers/multiproduct/mplbtables.h"
#include "engine/linefile/linelimits.h"
#include "engine/product/badattribtailstore.h"
#include "engine/product/operpositions.h"

/// The run tables of the product: what the run set-up (`tavuinstance::
/// prepareinstance`) makes of a loaded line for the product individual,
/// its station information and its decoder. N is the number of solver
/// operations (`mplbdata`, at most 5000), W the number of workstations (at
/// most 256); "line-file operations" are the rows of the parsed line
/// (`orgfile`). Per-station tables have room for 256 stations whatever W
/// is, because individuals are prepared before the set-up sets W.
///
/// The multi-product tables the set-up fills as well (`zonewsok4op`,
/// `driftrole`, `opsortweight`, `optionalwork`, `workmode`, `pertengaged`,
/// `basetotalcosted`) are declared in mplbtables.h.
///
/// Times are in hundredths of the line's time unit. An operation's
/// duration is its work (operators x the time it takes); its duration per
/// operator is the time it takes with its operators at work. Ideal, cycle
/// and peak times of a station are work, as is a PERT station time
/// (operators x makespan).
///
/// Threads: written by the set-up on the run thread while no search runs,
/// read-only during a search; the user's peak-time weight (atomic) and the
/// bad attribute tail store (locked) are the exceptions.

/// No station, no operation: the 16-bit "none" of the tables.
inline constexpr uint16_t tavunone = 0xFFFF;
/// The kind bits of an attribute mask (1 manual, 2 robotized, 4 automated).
inline constexpr uint32_t kindbits = 7;
/// The answer of a ratio whose base (an ideal, cycle or peak time) is
/// below `ratiofloor`: a station without a time of its own counts as
/// hopelessly over it.
inline constexpr double ratiosentinel = 1e30;
inline constexpr double ratiofloor = 1e-29;

/// x / base, or `ratiosentinel` when base is below `ratiofloor`.
inline double tavuratio(double x, double base) { return base < ratiofloor ? ratiosentinel : x / base; }

// Run modes.
extern uint16_t nbrws;        ///< W: the line's workstations, lowered to N when more
extern uint8_t positionmode;  ///< some operation names operator positions other than '*'

// Attributes: bits 0 to 2 kinds, from bit 3 the attribute values.
extern uint32_t wsattribmask[MAXNBWS];   ///< per station: kind bits and the attribute bits it allows
extern uint32_t opattribmask[MAXNBROBJ]; ///< per operation: `opattributes`
/// The kind mask (7), then one mask per attribute group; a group not in
/// use has every bit set.
extern uint32_t groupmask[4];

/// Whether an and-ed station and operation mask still meets the kind mask
/// and every attribute-group mask that is not 0.
inline bool attributesmeet(uint32_t mask)
{
  for (uint32_t g : groupmask)
    if (g != 0 && (mask & g) == 0)
      return false;
  return true;
}

/// The groups of `attributesmeet` in use, each and-ed with a station's
/// mask, put in `needs` without those that contain another (met whenever
/// the other is): `attributesmeet(stationmask & m)` holds exactly when m
/// has a bit of each. Answers how many.
uint32_t stationneeds(uint32_t stationmask, uint32_t (&needs)[std::size(groupmask)]);

// The peak-time weight w: the cost is (1 - w) x time cost + w x peak cost.
extern double peaktimeweight; ///< the run's weight (logged as "Spread Weight")
/// A weight typed in by the user (the product's user menu); the next
/// set-up takes it instead of the line's and writes it back into the line.
/// The menu may run on the window thread while the run thread works,
/// hence atomic; a search never reads it.
extern std::atomic<double> userpeaktimeweight;
extern std::atomic<uint8_t> peakweightbyuser;

// Durations.
extern double totalduration;                  ///< sum of the solver operations' durations
extern double baseworkshare;                  ///< base-work duration / total duration
extern double opoperduration[MAXNBROBJ];      ///< per solver operation: duration per operator
extern std::vector<double> lineopduration;    ///< per line-file operation: duration per operator
extern std::vector<uint8_t> lineopoperators;  ///< per line-file operation: operators it needs (at least 1)
/// Per variant (without implicit variants): the duration per operator of
/// every line-file operation in that variant (0 outside it), and the same
/// summed over the rows of every solver operation.
extern std::vector<std::vector<double>> lineopvariantdurations;
extern std::vector<std::vector<double>> opvariantdurations;
/// When the run keeps base or optional work alone (`workmode`): copies of
/// `lineopduration`, `lineopvariantdurations` and `opvariantdurations` in
/// which every operation of the other work takes no time; empty when the
/// run counts all work. Made by the set-up once the work is chosen.
extern std::vector<double> countedlineopduration;
extern std::vector<std::vector<double>> countedlinevariantdurations;
extern std::vector<std::vector<double>> countedopvariantdurations;

/// The durations the station timing reads: those of the work the run
/// counts.
inline const std::vector<double>& timedlineopduration()
{
  return workmode != 0 ? countedlineopduration : lineopduration;
}
inline const std::vector<std::vector<double>>& timedvariantdurations(bool lines)
{
  if (workmode != 0)
    return lines ? countedlinevariantdurations : countedopvariantdurations;
  return lines ? lineopvariantdurations : opvariantdurations;
}

// Workstations.
extern uint8_t wsoperators[MAXNBWS]; ///< per station: its operators (at least 1)
extern double wsidealtime[MAXNBWS];  ///< per station: ideal time
extern double wscycletime[MAXNBWS];  ///< per station: cycle time
extern double wspeaklimit[MAXNBWS];  ///< per station: the largest peak time allowed

// Operator positions (position mode).
extern std::vector<uint32_t> wsoperposexpanded[MAXNBWS];  ///< per station: the position bit of each operator
extern uint32_t wspositionmask[MAXNBWS];                  ///< per station: its operators' bits, or'ed
extern std::vector<oppositionrecord> lineoppositions;     ///< per line-file operation
extern oppositionrecord oppositionsets[MAXNBROBJ];        ///< per solver operation: its rows' sets, or'ed
extern uint32_t oppositionmask[MAXNBROBJ];                ///< per solver operation: the position bits it names

// Drift chains: consecutive members go to consecutive stations.
extern uint16_t opdriftprev[MAXNBROBJ]; ///< previous member, `tavunone` none
extern uint16_t opdriftnext[MAXNBROBJ]; ///< next member, `tavunone` none
extern uint16_t opdrifthead[MAXNBROBJ]; ///< the head of its chain, `tavunone` none
extern std::vector<uint16_t> driftheads; ///< the chains' heads in operation order

// Fixed stations.
extern uint16_t opfixedws[MAXNBROBJ];  ///< per solver operation: its fixed station, `tavunone` none
extern uint8_t wsholdsfixed[MAXNBWS];  ///< per station: it holds a fixed operation

/// Per link: its line-file operations in row order.
extern std::vector<uint16_t> linkrows[MAXNBLINKS];

/// A square table of bytes over the solver operations, one row per
/// operation, and once the cells are set (`indexrows`) every row's
/// non-zero columns, so that a sparse row is walked without a scan.
class bytematrix {
public:
  /// n x n zeros, no row lists; false when memory runs out (the table is
  /// then empty).
  bool make(uint32_t n);
  void clear();
  uint32_t size() const { return n_; }
  uint8_t* row(uint32_t i) { return cells_.data() + static_cast<size_t>(i) * n_; }
  const uint8_t* row(uint32_t i) const { return cells_.data() + static_cast<size_t>(i) * n_; }
  uint8_t at(uint32_t i, uint32_t j) const { return row(i)[j]; }
  /// Lists the non-zero columns of every row, ascending; called once the
  /// cells are final. False when memory runs out (the lists are then empty).
  bool indexrows();
  /// The columns of row i whose cells are not zero, ascending, as
  /// `indexrows` found them.
  std::span<const uint16_t> nonzero(uint32_t i) const
  {
    if (i + 1 >= rowstarts_.size())
      return {};
    return std::span<const uint16_t>(columns_).subspan(rowstarts_[i], rowstarts_[i + 1] - rowstarts_[i]);
  }
  /// A second list per row: the non-zero columns j of row i, ascending,
  /// for which keep(i, j) answers a value other than 0, each with that
  /// value; called after `indexrows`. False when memory runs out (the
  /// kept lists are then empty).
  template <typename Keep> bool indexkept(Keep keep)
  {
    keptstarts_.clear();
    keptcolumns_.clear();
    keptvalues_.clear();
    try {
      keptstarts_.reserve(static_cast<size_t>(n_) + 1);
      keptstarts_.push_back(0);
      for (uint32_t i = 0; i < n_; ++i) {
        for (uint16_t j : nonzero(i))
          if (const uint8_t value = keep(i, j); value != 0) {
            keptcolumns_.push_back(j);
            keptvalues_.push_back(value);
          }
        keptstarts_.push_back(static_cast<uint32_t>(keptcolumns_.size()));
      }
      indexkeptby();
    } catch (const std::bad_alloc&) {
      keptstarts_.clear();
      keptcolumns_.clear();
      keptvalues_.clear();
      keptbystarts_.clear();
      keptbyrows_.clear();
      return false;
    }
    return true;
  }
  /// Whether `indexkept` made the kept lists.
  bool haskept() const { return n_ != 0 && keptstarts_.size() == static_cast<size_t>(n_) + 1; }
  /// The kept columns of row i, as `indexkept` chose them.
  std::span<const uint16_t> kept(uint32_t i) const
  {
    if (i + 1 >= keptstarts_.size())
      return {};
    return std::span<const uint16_t>(keptcolumns_).subspan(keptstarts_[i], keptstarts_[i + 1] - keptstarts_[i]);
  }
  /// The values `indexkept` kept with the columns of row i, in their order.
  std::span<const uint8_t> keptvalues(uint32_t i) const
  {
    if (i + 1 >= keptstarts_.size())
      return {};
    return std::span<const uint8_t>(keptvalues_).subspan(keptstarts_[i], keptstarts_[i + 1] - keptstarts_[i]);
  }
  /// The rows whose kept columns hold column j, ascending.
  std::span<const uint16_t> keptby(uint32_t j) const
  {
    if (j + 1 >= keptbystarts_.size())
      return {};
    return std::span<const uint16_t>(keptbyrows_).subspan(keptbystarts_[j], keptbystarts_[j + 1] - keptbystarts_[j]);
  }

private:
  std::vector<uint8_t> cells_;
  std::vector<uint32_t> rowstarts_; ///< n + 1 offsets into `columns_` once indexed
  std::vector<uint16_t> columns_;
  std::vector<uint32_t> keptstarts_; ///< n + 1 offsets into `keptcolumns_` once kept
  std::vector<uint16_t> keptcolumns_;
  std::vector<uint8_t> keptvalues_;
  std::vector<uint32_t> keptbystarts_; ///< n + 1 offsets into `keptbyrows_` once kept
  std::vector<uint16_t> keptbyrows_;
  uint32_t n_ = 0;

  // The kept lists by column (may throw std::bad_alloc).
  void indexkeptby();
};

/// Precedence distances: forward(a, b) = d > 0 when b is a transitive
/// successor of a and must stand at least d - 1 stations after it;
/// backward(a, b) the same seen from a transitive predecessor b. Both
/// saturate at 255. The forward table's kept lists hold, of each row's
/// successors, those whose distance (raised to 2 when either of the two
/// is a Fix operation, and kept so raised) a direct successor does not
/// already imply: the direct successors themselves, and every b that no
/// direct successor c reaches with dist(a, c) + dist(c, b) - 1 >=
/// dist(a, b). Lowering bounds along the kept lists, successors first,
/// gives the same bounds as along every successor.
extern bytematrix forwarddistance;
extern bytematrix backwarddistance;
/// Without implicit variants: 1 when the two operations share a variant
/// other than "Custom models".
extern bytematrix sharedvariant;

/// Per solver operation, when some station is closed to it whatever the
/// masks (its zone, or fewer operators than it needs under PERT): for
/// every station s the largest station at or below s that is open to
/// it, -1 none. Empty for an operation every station is open to; the
/// table has no entries before the set-up.
extern std::vector<std::vector<int16_t>> opopenfloor;
/// Per solver operation, its class of descent: the operations of one
/// class (the same attribute mask and the same open stations) land on
/// the same station when their bounds are lowered to the same station
/// under the same masks. Set up with `opopenfloor`, empty before.
extern std::vector<uint16_t> opdescentclass;

/// The Fix operations (`opfixed`), in number order; set up with the
/// distances, empty before.
extern std::vector<uint16_t> fixoperations;

/// Per station, a bit set of the solver operations that the refill of
/// empty stations may give it by the station's own mask: not in a drift
/// chain and allowed there (the placement rule under the line's mask).
/// `fillablewords` 64-bit words a station; empty before the set-up.
extern std::vector<uint64_t> fillableops;
extern uint32_t fillablewords;

/// The tails of station masks the placement found to fail.
extern badattribtailstore badtails;

/// Frees the tables the set-up allocates (the matrices, the per-variant
/// and per-row tables, the station position lists, the link rows).
void freetavutables();

#endif
