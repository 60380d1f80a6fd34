#ifndef KV_ENGINE_PRODUCT_TAVUSTATIONDATA_H
#define KV_ENGINE_PRODUCT_TAVUSTATIONDATA_H

#include <cstdint>
#include <span>
#include <vector>

#include "engine/linefile/linelimits.h"

class groupoide;
class tavuinfo;
struct pertbodyarrays;
struct repladdarrays;
struct threaddatatype;

/// One record of an operator's schedule: [start, end) working an
/// operation, or idle (`op` 0xFFFF). An operator's schedule ends with an
/// idle record whose end is at or beyond 1e29.
struct schedulerecord {
  float start = 0.0f;
  float end = 0.0f;
  uint16_t op = 0xFFFF; ///< the operation (solver or line-file number, as timed)
};

/// What a station timing over the variants answers.
struct stationtiming {
  double time = 0.0;         ///< the station time (0 when stopped)
  double peakexcess = 0.0;   ///< squared relative excess of the peak time over the peak limit
  double operatorload = 0.0; ///< sum over the operators of their largest squared relative finish
  double smallest = 0.0;     ///< smallest variant value
  double largest = 0.0;      ///< largest variant value: the peak time
  bool stopped = false;      ///< a fast abort stopped the timing
  bool lines = false;        ///< timed as the line file's operations (a linked one among them)
};

/// The station data of one product solution that its station information
/// (`tavuinfo`) keeps outside itself, and the station timing:
///
/// - the schedule buffer: the operator schedules of all stations, one
///   buffer of records in which each station's schedules lie together; a
///   timing appends, and a full buffer is compacted (the schedules of the
///   stations whose PERT data holds move to the front in buffer order) and
///   grown when that is not enough;
/// - the PERT arrays (PERT mode), per station number: every variant's
///   value and every operator's load in every variant, with the group
///   whose timing they hold;
/// - per line-file operation: its start and critical-path time in its
///   station's kept schedule, and the operators that work on it;
/// - per station number: the station's attribute mask (0: the line's);
/// - the timing arrays of the thread the solution is bound to.
///
/// The product individual owns one, prepares it after the run set-up
/// (`prepare`, which also attaches it to every station information of
/// the individual), empties it with its grouping (`empty`) and binds it
/// with its thread (`bind`, `share`).
///
/// Threads: only the thread that holds the individual uses it.
class tavustationdata {
public:
  // The schedule buffer.
  std::vector<schedulerecord> records; ///< its size is the capacity
  uint32_t inuse = 0;                  ///< records in use

  // PERT arrays, per station number (PERT mode).
  std::vector<std::vector<float>> varianttimes;   ///< [station][variant]
  std::vector<std::vector<double>> operatorloads; ///< [station][operator x variants + variant]
  std::vector<uint16_t> pertholder;               ///< [station] group whose timing they hold; 0xFFFF none

  // Per line-file operation, for its station's kept schedule.
  std::vector<float> opstarts;         ///< start of its work
  std::vector<float> optimes;          ///< its critical-path time
  std::vector<uint32_t> operatorfirst; ///< its entries in `operatorlist`
  std::vector<uint8_t> operatorroom;   ///< room: the larger of its two operator counts
  std::vector<uint8_t> operatorcount;  ///< operators working on it
  std::vector<uint8_t> operatorlist;

  uint32_t stationmasks[MAXNBWS] = {}; ///< per station number; 0: the line's mask
  /// The owner's fixed-station table (per solver operation, 0xFFFF free);
  /// null: the line's (`opfixedws`).
  const uint16_t* fixedstations = nullptr;

  pertbodyarrays* pertbody = nullptr;  ///< the bound thread's timing arrays
  repladdarrays* repladd = nullptr;

  /// Sizes everything for the line as set up (call after the run set-up)
  /// and attaches this data to every station information of `owner`:
  /// the buffer for one record per station operator plus two per operator
  /// booking, the operators' schedule arrays for the largest station
  /// operator count, the per-operation tables and, in PERT mode, the PERT
  /// arrays.
  /// @return false when memory runs out.
  bool prepare(groupoide& owner);
  /// No schedules in the buffer, no station's schedules or PERT data, the
  /// line's station masks.
  void empty(groupoide& owner);
  /// Takes the timing arrays of a product thread record (none for another
  /// record).
  void bind(threaddatatype* record);
  /// Takes another solution's timing arrays.
  void share(const tavustationdata& other);

  /// The time of `station`'s operations plus `add` minus `remove`:
  /// `variant` -1 over all variants, 0 and up in that variant alone, below
  /// -1 with the mean operation times (the owner's durations). Over all
  /// variants the peak excess and operator load are given too, and with
  /// no change the result is stored in the station (its PERT data then
  /// holds). With changes, variants the changes cannot affect take the
  /// station's stored values.
  /// @return the timing; `time` 0 with `stopped` after a fast abort.
  stationtiming stationtime(tavuinfo& station, int32_t variant, std::span<const uint16_t> add,
                            std::span<const uint16_t> remove);
  /// The time of `station`'s operations over all variants, on this data's
  /// timing arrays, storing nothing: `station` may belong to a solution
  /// that other threads read meanwhile.
  stationtiming measure(const tavuinfo& station);
  /// The operator schedules of `station` in `variant` (the mean operation
  /// times when it is below 0 or the line has no variants of its own),
  /// timed on the calling thread's own scratch and stored nowhere, so that
  /// a display may time a solution that its thread holds: per operator its
  /// records without the closing one, operations as the line file numbers
  /// them. Empty after a fast abort.
  std::vector<std::vector<schedulerecord>> displayschedules(const tavuinfo& station, int32_t variant);
  /// Moves the schedules of the stations of `owner` whose PERT data holds
  /// to the front of the buffer, in buffer order, and drops the others.
  void compact(groupoide& owner);
  /// Room for `count` more records: compacts, then grows when needed.
  /// @return false when memory runs out.
  bool reserve(groupoide& owner, uint32_t count);
  /// The schedule of `station`'s operator `oper` (without the closing
  /// record); empty when it has none.
  std::span<const schedulerecord> schedule(const tavuinfo& station, uint32_t oper) const;

private:
  /// The timing of `stationtime`, stored in `keepin` when given.
  /// On the calling thread's own scratch with `ownscratch`, else on the
  /// bound arrays.
  stationtiming timing(const tavuinfo& station, int32_t variant, std::span<const uint16_t> add,
                       std::span<const uint16_t> remove, tavuinfo* keepin, bool ownscratch = false);
  /// Stores a timing over all variants of the operations `ops` (line-file
  /// numbers when `lines`) in `station` and in this data.
  void keep(tavuinfo& station, bool lines, std::span<const uint16_t> ops, const stationtiming& result);
};

#endif
