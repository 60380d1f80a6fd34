#ifndef KV_ENGINE_PRODUCT_TAVUINDI_H
#define KV_ENGINE_PRODUCT_TAVUINDI_H

#include <cstdint>
#include <vector>

#include "engine/layers/multiproduct/mplbindi.h"
#include "engine/linefile/linelimits.h"
#include "engine/product/progresscharts.h"
#include "engine/product/tavustationdata.h"

class tavufitness;
class tavuinfo;
struct earliestheurarrays;
struct oporderarrays;
struct stdopersarrays;

/// A solution of the product problem: every solver operation on one of
/// the line's W workstations (groups carrying a station number 0 to W - 1,
/// kept in their `tavuinfo`), under precedence distances, kinds of work,
/// attributes, zoning, fixed stations, Fix operations (alone on their
/// station) and drift chains (members on consecutive stations), costed by
/// the balance of the stations against their ideal times and by their peaks.
///
/// The decoder turns partial information into a complete assignment:
///
///     placeoperations(order, stations, testonly, bounds):
///       given order and stations: commit them
///       latest station of every operation: given, or attributesearch:
///         station masks narrowed by the fixed operations; latestbounds
///         earliest stations: stationgreedyretry
///         station levels W-1 .. 0, each with its candidate masks, with
///         backtracking: set the level's mask, latestbounds against the
///         earliest stations, a test placement; the first success ends it
///       walk the stations l = 0 .. W-1: chooseoperation (forced or drawn
///         by 1 / (bound - l)), fitsstation (the running work against the
///         running ideal time), assign, release the successors
///       commit (or the attribute search's tested assignment as fallback)
///
/// Data: the cost (a `tavufitness`, owned through the framework's score
/// pointer), the operation order, the station-kept and station-has-fixed
/// marks, the fixed-station table (the line's fixed stations, changed by
/// the operators), the station data of the station information (schedule
/// buffer, PERT arrays, per-operation timing, the station masks), the
/// mean station time ratio, a second set of station masks for the
/// attribute search, and the work arrays of the thread it is bound to.
/// The per-station ideal times, cycle times and peak limits and the
/// operations' mean times live in the `mplbindi` part (`Postprepare`).
///
/// Overrides, in slot order: `create`, `evaluate`, `copydata`,
/// `nbrworkindis`, `clearindi`, `reinsert`, `initialize`,
/// `copyrandommember`, `initialbestfound`, `stopcondition`, `setlastop`,
/// `printsummary`, `showstatus`, `getsavefilefilter`, `savesolution`
/// (tavusave.cpp), `prepare`, `Postprepare`, `calluserfunc`,
/// `bindthreaddata`, `sharethreaddata`, `wsassign`, `mutate`,
/// `strongmutate`, `Localimprovement`, `opallowedonws`,
/// `maymergestations`, `mayreplace`, `precedesinslide`, `findreplacement`,
/// `orderstations`, `opvarianttime` (tavumutate.cpp, tavulocal.cpp,
/// tavustationmoves.cpp), `stationdisp`, `drawstationload`
/// (engine/graphics); appended:
/// `copygrouping`; the crossover's `crossover`, `inject`, `afterinject`
/// and appended `buildchild` (tavucrossover.cpp). The local improvement is
/// the multi-product sliding search, kept within the product's stations
/// and steered by the station-move tests; the main chart is the
/// multi-product individual's.
///
/// Threads: an individual is decoded, costed and copied into by the thread
/// it is bound to, in that thread's work arrays and with its random state;
/// the run tables are read-only during a search. `copyrandommember` reads
/// other members under their locks.
class tavuindi : public mplbindi {
public:
  /// The outcome of `chooseoperation`.
  enum choice : uint8_t {
    chosen,   ///< an operation was chosen
    nochoice, ///< no operation for this station
    stuck,    ///< an operation can no longer reach a station: the walk ends
  };

  uint8_t initbusy = 0;                  ///< `initialize` runs (a nested call answers false)
  tavustationdata stationdata;           ///< station data of the station information (owned)
  std::vector<uint16_t> oporder;         ///< operations in station order, N
  uint8_t stationkept[MAXNBWS] = {};     ///< per station number: kept by an operator
  std::vector<uint16_t> fixedstation;    ///< per operation: its fixed station, 0xFFFF free, N
  std::vector<uint16_t> toporder;        ///< the operations in an order of their precedences, N
  std::vector<uint16_t> topoposition;    ///< per operation: its place in `toporder`, N
  /// Every kept distance (`forwarddistance.kept`) leads from an operation
  /// to one after it in `toporder`.
  bool keptforward = false;
  uint8_t stationhasfixed[MAXNBWS] = {}; ///< per station number: an operation is fixed there
  double meanratio = 0.0;                ///< PERT mode: sum of the station times / total duration
  uint32_t searchmasks[MAXNBWS] = {};    ///< the attribute search's station masks (never 0)
  uint8_t fallbackvalid = 0;             ///< the attribute search left a tested assignment and order
  /// The solution comes from a placement by the hard rules alone, or was
  /// made from one: the decoder placed none of the starts of its line, so
  /// a new start of it goes to that placement at once. It travels with
  /// the solution (copies, children).
  uint8_t hardplaced = 0;
  /// The samples of the progress charts taken by the last `showstatus`
  /// (three values a chart, by `progresschart`), and which charts got one
  /// that the charts have not taken yet. Written by `showstatus` on the
  /// run thread before its graph request; the drawing it asks for takes
  /// them into the charts and clears the marks on the window thread while
  /// the run thread waits (engine/graphics/progresscurves.h).
  float statussamples[progresschartcount][3] = {};
  uint8_t statussampled[progresschartcount] = {};

  // The work arrays of the bound thread (its `tavuthdatatype`).
  oporderarrays* orderarrays = nullptr;
  earliestheurarrays* heurarrays = nullptr;
  stdopersarrays* stdopers = nullptr;

  /// Replaces the score by a `tavufitness` when the fitness template is of
  /// another class (the individual then still costs itself).
  tavuindi();

  /// The cost as the product's score.
  tavufitness& cost() const;
  /// The information of group `number`.
  tavuinfo* stationinfo(uint16_t number) const;
  /// Whether member `m` is built and no job works on it, so that no one
  /// writes it but under its lock. The flags are read in the order the job
  /// writes them the other way round: a member seen built and then not
  /// busy has finished its job.
  static bool finishedmember(const individual* m);

  individual* create() override;
  /// The cost of the stations in use: per station its squared relative
  /// deviation from the ideal time (in PERT mode only above it, doubled
  /// above the cycle time) and its squared relative peak excess (or the
  /// base-work deviation under the aggregate-cost option), 1000 per missing
  /// station, mixed by the peak-time weight; infeasible when a Fix
  /// operation shares its station or an operation is unassigned.
  FITTYPE* evaluate() override;
  /// The operation order, the station masks, the mean station time ratio,
  /// then the multi-product data; the schedules are emptied (the station
  /// information copies its own afterwards).
  void copydata(individual* source) override;
  /// The framework's count and one more, for the decoder's backups.
  uint32_t nbrworkindis() override;
  /// Empties the groups; the line's station masks and fixed stations; no
  /// schedules.
  void clearindi() override;
  /// `clearindi`, the marks and fixed stations of the line, then a
  /// placement from scratch.
  void reinsert() override;
  /// Member 0 takes a received solution when the line keeps it: decoded
  /// with its stations fixed, else as it is when it gives every operation
  /// a station and keeps every hard rule (hardrules.h); else it starts as
  /// the other members do. A line whose hard rules no assignment meets
  /// builds no member (member 0 shows why). Otherwise
  /// up to 100 placements (filling empty stations) until one uses all W
  /// stations, the best kept (a placement that leaves an operation
  /// unassigned counts for no stations); none for a new start of a
  /// solution that `hardplaced` marks. When no placement gave stations, a
  /// placement by the hard rules alone (`placebyhardrules`). Then the local
  /// improvement, or, without stations still, a copy of a random member and
  /// a mutation (one more copy when that left none). False when a nested
  /// call, an abort or no stations end it.
  bool initialize(int32_t member) override;
  /// Copies the first member of the ranking, its better half shuffled (in
  /// a copy of its own), that is not this one, has finished its
  /// initialisation, is not at work and uses exactly W stations, under
  /// that member's lock; false when none does.
  bool copyrandommember() override;
  /// `showstatus(-1)` and a graph request for this individual.
  void initialbestfound() override;
  /// True when every operation is placed, the solution is feasible on W
  /// stations and every station lies within Max%OverIdealToStop of its
  /// ideal time, or, with StopOnFeasible, within its cycle time.
  bool stopcondition() override;
  /// For a code other than 0 and 6 on an individual without stations (no
  /// abort asked): a random member's copy, mutated, copied again when that
  /// left none. Then the framework's bookkeeping and the group order.
  void setlastop(int32_t code) override;
  /// The cost, with its balance and peak parts when the peak-time weight
  /// is above 0.001, and the two overshoots.
  void printsummary(int32_t highlight) override;
  /// The framework's status line, the samples of the progress charts
  /// (`statussamples`), then the cost chart's window selected and a graph
  /// request for this individual with `drawingtaskcurves` raised, so that
  /// the drawing shows the progress charts. The drawing selects its
  /// windows itself: the run thread leaves the graphics context alone.
  void showstatus(int32_t status) override;
  /// The filter of the solution output's form (`solutionfilefilter`).
  const char* getsavefilefilter() override;
  /// The solution output into the open file (`savesolutiontext`); false
  /// when the text is incomplete or the write fails.
  bool savesolution(std::FILE* file) override;
  /// The decoding tables for the instance's N operations, then the
  /// grouping; false when memory runs out.
  bool prepare(instance* inst) override;
  /// After the run set-up: the station data, the operations' mean times
  /// and the stations' ideal, cycle and peak times (scaled to the kept
  /// work in the base-only and optional-only modes); false when memory
  /// runs out.
  bool Postprepare(instance* inst) override;
  /// The host menu "Kestrava": "Manual assign", "Peak-time Weight",
  /// "Quit". A weight typed in takes effect at the next run set-up.
  int32_t calluserfunc() override;
  /// The multi-product binding, then the product's five work records.
  void bindthreaddata(threaddatatype* record) override;
  void sharethreaddata(individual* other) override;
  /// The stations' places along the line follow their station numbers:
  /// `table[p]` is the place of the group at position p among the stations
  /// in use (-1 for a number outside the line). The station numbers stay
  /// as the decoder gave them, so the sliding search moves operations only
  /// between the stations the line's rules chose. True when every station
  /// has a number of the line.
  bool wsassign(int32_t* table) override;
  /// False: merging two stations would leave a station of the line empty.
  bool maymergestations() override;

  // Mutation and local improvement (tavumutate.cpp, tavulocal.cpp,
  // tavustationmoves.cpp).

  /// With drift chains, by the chance (chains) / N: one chain shifted by a
  /// station (earlier or later, further while a member may not go there),
  /// the stations it spans emptied, two thirds of the other operations
  /// kept where they are and the rest decoded, releasing kept stations
  /// one at a time until the decoding succeeds; else, or when that fails,
  /// a new start (`initialize(-1)`). Nothing while a stop is asked for.
  void mutate() override;
  /// The same as `mutate`.
  void strongmutate() override;
  /// Fills empty stations first (and stops, marked changed, while some
  /// stay empty); then the sliding search from a consistent operation
  /// order, undone when it leaves no such order; the cost evaluated.
  void Localimprovement(int32_t flag) override;
  /// The placement rule on station number `station` under this
  /// individual's mask of it.
  bool opallowedonws(uint16_t object, uint16_t station) override;
  /// True in the unrestricted pass of the sliding search only.
  bool mayreplace(int32_t time) override;
  /// True.
  bool precedesinslide(bool flag, int32_t a, int32_t b) override;
  /// The one to three operations of the current station whose exchange
  /// for R (and X) of S lowers the two stations' cost the most (the time
  /// and peak terms of `evaluate`, mixed by the peak-time weight), keeping
  /// every precedence, fixed station, zone and attribute group; in PERT
  /// mode also passing the PERT move rule. Null when none does.
  const uint16_t* findreplacement(const exchangerequest& request) override;
  /// The station order by station number: every group carrying 0, then 1,
  /// up to W - 1; groups carrying no number of the line follow in group
  /// order, so that no station is left out.
  void orderstations() override;
  /// The operation's work in variant v (counted from 0, as the variants of
  /// the line file): operators x time of its line-file rows in that
  /// variant; 0 outside it.
  float opvarianttime(uint16_t object, int32_t v) override;
  /// The load label: the load's distance from 1 above the bar, red beyond
  /// 0.1, black from 0.05, green from 0.005, nothing closer (engine/graphics).
  void drawstationload(int32_t x, int32_t y, float load) override;
  /// The station details of the multi-product layer; in PERT mode then the
  /// schedule of every operator of the station under the point, timed in
  /// the variant shown (the mean operation times when none is), into the
  /// text log: "Oper%u:", then per record its operation (as the line file
  /// numbers it), start, duration and end, idle periods in red, and a line
  /// end. A station whose PERT data does not hold logs "PERT dirty.\n"
  /// first (engine/graphics).
  void stationdisp(int32_t x, int32_t y, int32_t selection) override;

  // Appended operation.

  /// The same copy as `copyindi`.
  virtual void copygrouping(individual* other);

  /// The samples of the progress charts for this individual: its cost;
  /// the smallest, mean and largest cost of the built members (none
  /// without one); the stations' largest, mean overflowing and smallest
  /// time against their cycle times (in percent; none when no station
  /// below the required count has a cycle time); zeros for the balance and
  /// spread charts of a line with more than one variant.
  void progresssamples();

  // The decoder (tavubounds.cpp, tavuplacement.cpp). The work arrays of
  // the bound thread must be there; without them every step fails.

  /// A random operation order consistent with the current stations:
  /// station by station, an operation of the station whose predecessors
  /// are ordered. True when every operation was ordered (an unassigned
  /// operation, or one placed before a predecessor, fails it).
  bool makeoporder();
  /// The latest station of every operation, on `searchmasks`: from its
  /// fixed station (`bounds` in: fixed station or 0xFFFF) or W - 1, lowered
  /// until allowed; drift chains on consecutive stations; Fix operations
  /// apart from operations of the same bound; drift chains apart from
  /// what they cannot share a station with; the precedence distances. With
  /// `restrict` a station reached narrows its mask to the operation's.
  /// @param lower the earliest stations, or null
  /// @return false when a bound falls below 0 or below `lower`, an
  /// operation fixed to a station would have to move, or an abort is asked.
  bool latestbounds(uint16_t* bounds, bool restrict, const uint16_t* lower);
  /// One attempt of the earliest assignment on `masks`: stations from 0,
  /// round after round the operations whose predecessors are placed, the
  /// ones that cannot wait first, within each station's running mask.
  /// @param order out: the operations in the order placed
  /// @param earliest out: each operation's station
  /// @return true when every operation found a station below W.
  bool stationgreedy(uint16_t* order, uint16_t* earliest, const uint32_t* masks);
  /// Up to 10 attempts of `stationgreedy` with `few`, else up to 100.
  bool stationgreedyretry(uint16_t* order, uint16_t* earliest, const uint32_t* masks, bool few);
  /// The station masks (into `searchmasks`) and latest-station bounds for
  /// which a test placement succeeds, with that placement as the fallback
  /// (`fallbackvalid`, the order arrays' saved assignment and order).
  /// @return the bounds (in the thread's arrays), or null.
  const uint16_t* attributesearch();
  /// The decoder: commits `order` and `stations` when both are given;
  /// else places every operation station by station within `bounds` (from
  /// `attributesearch` when null) and commits the result unless `testonly`.
  /// @return true when every operation was placed.
  bool placeoperations(const uint16_t* order, const uint16_t* stations, bool testonly, const uint16_t* bounds);
  /// The choice of the placement walk for station `station` among the
  /// ready operations that may go there (a drift member only on the
  /// station after its predecessor's, a Fix operation only on an empty
  /// station): the first one on the last station; else, forced, a drift
  /// member, one whose latest station this is, on a station with fixed
  /// operations one fixed here or preceding one; else one drawn with
  /// weight 1 / (bound - station). `stuck` after "Can't place op %u on ws
  /// %u (latest %u).\n" when one is past its latest station.
  choice chooseoperation(uint16_t station, uint16_t& op, bool& forced);
  /// Whether `op` of work `work` goes on `station` with the running work
  /// `load` against the running ideal time `target`: never off its fixed
  /// station, always on it and on the last station; in test mode always;
  /// not on a station that holds operations while the operations left are
  /// no more than the stations after it; else by how close the work comes
  /// to the target (the overshoot against the room left, by a draw); and
  /// always when an operation fixed here must follow it.
  bool fitsstation(uint16_t station, uint16_t op, double work, double load, double target, bool testonly);
  /// A placement by the line's hard rules alone (hardrules.h), for a line
  /// the decoder does not place: up to 8 attempts that keep the running
  /// work near the running ideal time, then up to 8 that place every
  /// operation as early as it may go; the first that places every
  /// operation is committed.
  /// @return true when one did.
  bool placebyhardrules();
  /// Gives every station number without operations, while fewer than W
  /// are in use, a random operation that may go there: free, in no drift
  /// chain, allowed there, and, unassigned or from a station it does not
  /// hold alone, without breaking a precedence with the operations placed
  /// (and not below `lower`, when given).
  void fillemptystations(const uint16_t* lower);
  /// The drift shift of `mutate` (tavumutate.cpp) on a random chain.
  /// @return true when the decoding around the shifted chain succeeded;
  /// false when the chain cannot move, or no decoding succeeded before
  /// nothing could be released (the solution is then partial).
  bool driftshift();

  // The crossover (tavucrossover.cpp). The parents are only read: several
  // jobs may cross one parent at once.

  /// Receiver: the first parent. With stations in both parents, not both
  /// `hardplaced`, the grouping crossover, whose injection builds each
  /// child from its two parents (`buildchild`, the child `hardplaced` when
  /// a parent is); else each child is a copy of a random member, mutated,
  /// and copied again when that left it without stations.
  void crossover(individual* second, individual* child1, individual* child2) override;
  /// Receiver: the donor. `child`'s `buildchild` from this donor and
  /// `receiving`; the section is not used.
  void inject(groupoide* receiving, groupoide* child, uint16_t first, uint16_t last, uint16_t position) override;
  /// Nothing: the child is complete when built.
  void afterinject(groupoide* donor, groupoide* receiving) override;
  /// Builds this child from whole stations of `donor` and `receiver`, taken
  /// in turn, the donor first, each at random among those not yet given,
  /// never a parent's most loaded one (load over cycle time): a station is
  /// inherited when none of its operations (drift members aside) is
  /// inherited yet, its number lies within their earliest and latest
  /// stations (from the line's fixed operations and the stations inherited,
  /// through the precedence distances) and the attribute search still
  /// succeeds with its operations fixed there. The decoder places the rest
  /// within the bounds of the last accepting search (or its tested
  /// assignment), then the local improvement. A line whose fixed operations
  /// leave an operation no station, or a failed decoding, leaves the child
  /// empty ("Child BAD"). The section values are not used.
  virtual void buildchild(const tavuindi& donor, const tavuindi& receiver, uint16_t start, uint16_t end,
                          uint16_t position);

protected:
  /// Frees the operations fixed to one station: the station of the first
  /// operation, from a random one on, that is fixed by an operator, in no
  /// drift chain and not on one of the `count` protected stations. The
  /// line's own fixed operations stay fixed.
  /// @return false when fewer than a third of the W stations hold fixed
  /// operations, or no station can be released.
  bool releasestation(const uint16_t* protectedstations, uint16_t count);

private:
  struct walkstate;

  // Placement rule of a station number under a mask: PERT operator count,
  // zoning, kind and attribute-group masks (inline, tavuallowed.h).
  bool allowed(uint16_t op, uint16_t station, uint32_t mask) const;
  // Steps of `latestbounds` (tavubounds.cpp); false on failure, `changed`
  // raised when a bound moved.
  bool lowerto(uint16_t* bounds, uint16_t op, int32_t station, const uint32_t* masks, const uint16_t* lower) const;
  // `lowerto` for a step that lowers many operations to the same
  // station under masks that stay the same from its `forgetlandings`:
  // the landing of each class of descent is found once per target.
  bool lowertoshared(uint16_t* bounds, uint16_t op, int32_t station, const uint32_t* masks,
                     const uint16_t* lower) const;
  void forgetlandings() const;
  // The station at or below `station` that takes `op` under the masks; -1
  // when none.
  int32_t descend(uint16_t op, int32_t station, const uint32_t* masks) const;
  bool startbounds(uint16_t* bounds, const uint32_t* masks, uint32_t* narrowed, const uint16_t* lower);
  bool driftconsistency(uint16_t* bounds, const uint32_t* masks, const uint16_t* lower, bool& changed) const;
  bool spreadfixops(uint16_t* bounds, const uint32_t* masks, const uint16_t* lower, bool& changed);
  bool spreaddrift(uint16_t* bounds, const uint32_t* masks, const uint16_t* lower, bool& changed) const;
  // `settled`: the bounds met every distance when the last call ended,
  // and only the bounds that moved since then may break one.
  bool distancebounds(uint16_t* bounds, const uint32_t* masks, const uint16_t* lower, bool& changed,
                      bool settled) const;
  // The attribute search's candidate masks of level `l`; false when the
  // level fails at once.
  bool levelcandidates(uint16_t l, const uint16_t* bounds, const uint16_t* earliest, uint32_t* list, uint16_t& count);
  // No operation is fixed beyond the line's own fixed stations.
  bool tailstorable() const;
  // The bounds fail on the current masks without earliest stations and
  // without a drawn bit deciding it.
  bool certainfailure();
  // A random fraction: the smaller of two draws over the larger (equal
  // draws over one more).
  double randomfraction();
  void shufflelist(uint16_t* list, uint32_t count);
  // The swaps of a shuffle of `count` places, each handed to `place` as
  // (i, j) in turn, with the draws of `shufflelist`.
  template <typename Place>
  void shuffleplaces(uint32_t count, Place place);
  // The walk's ready operations shuffled as by `shufflelist`; those whose
  // test mark is not `refused` copied to `open` in their new order. Answers
  // how many were copied.
  uint32_t shuffleready(uint16_t refused, uint16_t* open);
  // The station number of an operation's group; 0xFFFF when unassigned.
  uint16_t stationof(uint16_t op) const;
  // The next free group, given station number `station`; `nogroup` when none.
  uint16_t openstation(uint16_t station);
  // An operation fixed to `station` must come after `op`, by the fixed
  // stations the placement walk started with.
  bool precedesfixedon(uint16_t op, uint16_t station) const;
  // Empties the individual and puts the first `count` operations of
  // `order` on their `stations` (those on no station stay unassigned).
  bool commit(const uint16_t* order, uint32_t count, const uint16_t* stations);
  // Every operation unassigned, no schedules, the line's station masks.
  void emptygroups();
  // The fixed-station table and the marks of the line.
  void resetfixed();
  // `toporder` from the line's precedences.
  void ordertopologically();

  walkstate* walk_ = nullptr; ///< the placement walk under way
  bool drewbits_ = false;     ///< `latestbounds` drew a bit that decided a bound
};

#endif
