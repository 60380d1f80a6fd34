#ifndef KV_ENGINE_LAYERS_MULTIPRODUCT_MPLBINFO_H
#define KV_ENGINE_LAYERS_MULTIPRODUCT_MPLBINFO_H

#include <cstdint>
#include <vector>

#include "engine/layers/linebalancing/lbinfo.h"
#include "engine/layers/multiproduct/workkinds.h"

class groupoide;
class mplbindi;

/// The information of one workstation of a multi-product line: which
/// operation may join it (kind of work, precedence, the cycle time and
/// the maximum peak time in every variant), the station's kind of work,
/// and its time over the variants, cached.
///
/// Times are integers in hundredths (`mplbdata`, mplbdata.h); station times
/// are single-precision numbers in the same unit.
///
/// The station's kind is decided when its first operation joins (a time
/// column 0 to 2; open kinds are resolved by a draw from the owning
/// individual's random state) and kept. Every operation is timed in the
/// column it takes on that station (`opcolumn`, workkinds.h).
///
/// The fill (`bpinfo`) is the station's weighted time: the sum over the
/// variants of the station's time in the variant times the variant's
/// percentage, divided by 100 and truncated; with implicit variants the
/// sum of the operations' average times. It is recomputed whenever an
/// operation joins or leaves, so it also holds after moves that do not ask
/// `canput` (the crossover's `injectable` reads it).
///
/// Overrides of `lbinfo`, in slot order: `create`, `destroy`, `assign`,
/// `putobject`, `clearinfo`, `canput`; appended, in slot order:
/// `updateattributes`, `attributesallow`, `checkexchange`, `timefits`,
/// `canaddtostation`, `stationkind`, `kindcompatible`, `varianttime`,
/// `stationtime`, `relativeload`, `stationcycle`, `stationlead`,
/// `drawlabel`. The product's station information derives from it.
class mplbinfo : public lbinfo {
public:
  uint16_t stationnumber = 0;     ///< number of the station along the line
  uint8_t kind = kindundecided;   ///< the station's kind of work (a column once decided)
  float cachedtime = 0.0f;        ///< cached `stationtime`
  float minvarianttime = 1.0f;    ///< smallest time over the variants, set by `stationtime`
  float maxvarianttime = 1.0f;    ///< largest time over the variants, set by `stationtime`
  uint8_t timevalid = 0;          ///< `cachedtime` holds
  float secondcache = 0.0f;       ///< a cached value of the product layer
  uint8_t secondvalid = 0;
  double workload = 0.0;          ///< sum of operators x duration over the operations
  uint8_t changed = 0;            ///< an operation joined or left
  float optionalload = 0.0f;      ///< operators x duration over the optional operations
  uint8_t previouschanged = 0;    ///< `changed` of the previous pass of the sliding search
  /// The individual `owner` found for `ownerkey`, cast once by
  /// `clearinfo` (every information is emptied once it has its entry) so
  /// that the timings need no cast per call.
  groupoide* ownerkey = nullptr;
  mplbindi* ownercast = nullptr;

  mplbinfo();

  groupinfo* create() override;
  void destroy() override;
  /// Copies every field but the station number.
  void assign(groupinfo* other) override;
  /// Marks both stations changed and their caches invalid; a station's
  /// first operation decides its kind; workloads and fills of both
  /// stations follow the move (a station left empty keeps nothing).
  void putobject(uint16_t object, groupcontents* from) override;
  /// Workload 0, kind undecided, fill 0, the time cache invalid; the
  /// owning individual cast for `owner` when the entry's owner is new.
  void clearinfo() override;
  /// The kind pre-check (a station holding one fixed operation takes
  /// nothing more; manual and machine work apart), the precedence test of
  /// the line-balancing layer, then `canaddtostation` in the column of
  /// `stationkind`; on success the station's kind becomes that column.
  bool canput(uint16_t object) override;

  // Appended operations, in slot order.

  /// Nothing at this layer.
  virtual void updateattributes();
  /// True at this layer.
  virtual bool attributesallow(uint16_t object);
  /// Whether the station, without `r1` to `r3` (nothing removed when `r1`
  /// is `noop`) and with `a1` to `a3` (up to the first `noop`) and the
  /// `count` operations of `list`, stays within the maximum peak time in
  /// every variant. Always true with implicit variants (no variant to peak).
  virtual bool checkexchange(uint16_t a1, uint16_t a2, uint16_t a3, uint16_t r1, uint16_t r2, uint16_t r3,
                             const uint16_t* list, uint16_t count);
  /// Whether moving `object` here from `source` fits: here, when its
  /// weighted time is at most `budget`. The product reports the two new
  /// station times through `sourcetime` and `receivingtime`; this layer
  /// leaves them alone.
  virtual bool timefits(uint16_t object, int32_t budget, int32_t* sourcetime, int32_t* receivingtime,
                        mplbinfo* source);
  /// Whether `object`, timed in `column` with the station's operations,
  /// keeps the weighted time within the cycle time and every variant
  /// within the maximum peak time (a station without operations takes any
  /// operation whose weighted time fits the cycle). A column above 2 shows
  /// "impossible kind of work station %d" and answers false.
  virtual bool canaddtostation(uint16_t object, uint8_t column);
  /// The column (0 to 2) the station takes with `object`: the station's
  /// kind narrowed by the operation's, open kinds resolved by a draw.
  virtual uint8_t stationkind(uint16_t object);
  /// Whether the operation's kind and the station's kind share a mask bit.
  virtual bool kindcompatible(uint16_t object);
  /// The station's time in variant v after the line file: a linked
  /// operation with its link's time in v, any other with its row's time
  /// (x 100) in the column it takes, when the row belongs to v.
  virtual float varianttime(int32_t v);
  /// The station's time: with implicit variants the sum of the owner's
  /// durations of its operations, else the percentage-weighted mean of
  /// `Time_variante` over the variants (without the extra "Custom models"
  /// variant); also the smallest and largest variant times. Cached.
  virtual float stationtime();
  /// `time` divided by the cycle time.
  virtual double relativeload(double time);
  /// No cycle of its own: the largest float.
  virtual float stationcycle();
  /// No lead time of its own: the largest float.
  virtual float stationlead(int32_t variant);
  /// The chart label of the station: `number`, bold black, its text at
  /// (x, y-3) (engine/graphics).
  virtual void drawlabel(int32_t x, int32_t y, int32_t number);

  // Further operations.

  /// The station's summed time in variant v (linked operations with
  /// their link's time in v). 0 with implicit variants (after "Time_variante
  /// called.") and for an empty station. An undecided kind is resolved
  /// first (after "kind of work station not defined..%d............").
  float Time_variante(int32_t v);
  /// The summed time in variant v of the `count` operations of `list` on
  /// this station, by the rule of `Time_variante`.
  float variantsum(const uint16_t* list, uint16_t count, int32_t v);
  /// The summed times of variants `first` to `last` - 1 of the same
  /// operations, by the same rule, into `sums` (one per variant, before
  /// the conversion to a station time).
  void variantsums(const uint16_t* list, uint16_t count, int32_t first, int32_t last, std::vector<double>& sums);
  /// The time of the `count` operations of `list` on this station by the
  /// rule of `stationtime`, nothing cached; with variants also their
  /// smallest and largest variant times (left alone without variants).
  float listtime(const uint16_t* list, uint16_t count, float& smallest, float& largest);
  /// The time `listtime` gives for the variant sums `sums` (variants
  /// `firsttimedvariant` onwards), with their smallest and largest.
  float timefromsums(const std::vector<double>& sums, float& smallest, float& largest) const;
  /// The first variant a station time takes: 1 past the extra "Custom
  /// models" variant, else 0.
  int32_t firsttimedvariant() const;
  /// The variant sums `listtime` times: `variantsums` of the variants from
  /// `firsttimedvariant` on.
  void timedsums(const uint16_t* list, uint16_t count, std::vector<double>& sums);
  /// Adds `sign` times the term of operation `object` (not linked) to the
  /// sums of variants `first` onwards (one per element of `sums`), by the
  /// rule of `variantsums`.
  void addvariantterms(uint16_t object, int32_t first, double sign, std::vector<double>& sums) const;
  /// Whether the variant sums of `list` on this station are sums of whole
  /// numbers (variants, a decided kind, no linked operation): then they are
  /// exact, and taking terms out or in gives them as summed afresh.
  bool sumsbyterms(const uint16_t* list, uint16_t count) const;
  /// The largest summed time over the variants of the `count` operations
  /// of `list` (the station's own when `list` is null), in the station's
  /// columns; 0 with implicit variants (after "Max_time_variante called.").
  float Max_time_variante(const uint16_t* list, uint16_t count);
  /// `Max_time_variante` of the station's own operations without `left`,
  /// then `added` (either `noop` for none), without building that list.
  float Max_time_variante_with(uint16_t added, uint16_t left);
  /// The operation's weighted time on this station: with an undecided
  /// station or implicit variants its average time, else the sum over the
  /// variants of its time in its column times the percentage (truncated
  /// after every addition), divided by 100.
  int32_t weightedoptime(uint16_t object);
  /// `resolvekind` with the owning individual's random state (the master's
  /// state for an information without owner).
  uint8_t resolvekind(uint8_t kindtoresolve);

  /// The individual that owns the station; null for the template.
  mplbindi* owner() const;
  /// The station's operations and their count.
  const uint16_t* operations(uint16_t& count) const;
  /// The operation's weighted time in time column `column` (0 to 2), as
  /// the instance's preparation computed it (`setweightedtimes`).
  int32_t weightedtime(uint16_t object, uint8_t column) const;
  /// The fill of the station's operations, recomputed.
  uint32_t computefill() const;
  /// The largest variant sum of `list` without `left`, then `added`.
  float largestvariantsum(const uint16_t* list, uint16_t count, uint16_t added, uint16_t left);

  /// The last list `largestvariantsum` summed, remembered for the sliding
  /// search, which asks again and again about a station that keeps its
  /// operations: the list's variant sums (before an added operation) and
  /// its largest sum without each of its operations. Only a line of up to
  /// `memovariants` variants and a list of up to `memoops` operations are
  /// remembered; a list other than the one remembered (its operations in
  /// their order, the station's kind) sums afresh. Emptied by `clearinfo`
  /// and `assign`.
  static constexpr uint16_t memoops = 32;
  static constexpr int32_t memovariants = 8;
  struct variantmemo {
    uint16_t count = 0; ///< operations of the list; 0 when none is remembered
    uint8_t kind = 0;
    uint16_t ops[memoops] = {};
    bool summed = false;        ///< `sums` holds
    double sums[memovariants] = {};
    uint32_t withoutknown = 0; ///< bit i: `without[i]` holds
    float without[memoops] = {};
  };
  variantmemo memo;
  /// Whether `memo` describes `list` on this station, else it is set to
  /// describe it, with nothing summed yet.
  bool remembered(const uint16_t* list, uint16_t count);
  /// `memo` remembers no list (nothing summed, no sum without an operation).
  void forgetmemo();
};

#endif
