#ifndef KV_ENGINE_PRODUCT_TAVUINFO_H
#define KV_ENGINE_PRODUCT_TAVUINFO_H

#include <cstdint>
#include <vector>

#include "engine/layers/multiproduct/mplbinfo.h"

class tavustationdata;

/// The information of one workstation of a product solution. It adds to
/// the multi-product station the product's placement rule (zoning,
/// operator counts, attributes), the station's own ideal time, cycle time
/// and peak limit (the owning individual's per-station tables, by station
/// number), and, in PERT mode, the station time of a PERT schedule of its
/// operations over its operators in every variant: the percentage-weighted
/// mean of the variants' values (operators x makespan each).
///
/// Fields of `mplbinfo` used by role: `stationnumber`; `cachedtime` and
/// `timevalid` (the station time); `minvarianttime` and `maxvarianttime`
/// (smallest and largest variant time; the latter is the peak time);
/// `secondcache` and `secondvalid` (the PERT station time and whether the
/// station's PERT data holds); `optionalload` (the base-work time under the
/// aggregate-cost option).
///
/// The station's operator schedules live in the owning individual's
/// schedule buffer (`tavustationdata`): per operator the index of its first
/// record there and its number of records, which a closing record (end at
/// or beyond 1e29) follows. An information without station data (the
/// template) has no schedules and times by the multi-product rule.
///
/// Overrides of `mplbinfo`, in slot order: `create`, `destroy`, `assign`,
/// `putobject`, `clearinfo`, `injectable`, `updateattributes`,
/// `attributesallow`, `checkexchange`, `timefits`, `stationkind`,
/// `kindcompatible`, `varianttime`, `stationtime`, `relativeload`,
/// `stationcycle`, `stationlead`, `drawlabel` (engine/graphics).
class tavuinfo : public mplbinfo {
public:
  static constexpr uint32_t noschedule = 0xFFFFFFFFu;

  std::vector<uint32_t> schedules;      ///< per operator: first record in the buffer, `noschedule` none
  std::vector<uint32_t> schedulelengths;///< per operator: its records before the closing one
  double peakexcess = 0.0;   ///< ((peak time - peak limit) / peak limit)^2 when over the limit, else 0
  double operatorload = 0.0; ///< sum over the operators of (finish / (ideal / operators))^2, largest variant each
  uint32_t attributemask = 0;///< position mode: the station's kind bits or'ed with its operations' masks
  tavustationdata* data = nullptr; ///< the owning individual's station data; null for the template

  tavuinfo();

  groupinfo* create() override;
  void destroy() override;
  /// The multi-product copy; for a station in use also its number, the
  /// owner's mask of that station and, when its PERT data holds, its
  /// schedules, its operations' starts and operators, peak excess,
  /// operator load and (PERT mode) per-variant times and loads, copied
  /// into this individual's data. A station not in use gets the station
  /// number 0xFFFF.
  void assign(groupinfo* other) override;
  /// On a real station: the owner's mask of the station narrows to the
  /// operation's mask (the station's first operation: the line's station
  /// mask narrowed); the station the operation left gets its mask again
  /// from the operations it keeps. Then the multi-product bookkeeping.
  void putobject(uint16_t object, groupcontents* from) override;
  /// The multi-product reset; the schedules and the station's PERT data
  /// no longer hold.
  void clearinfo() override;
  /// True.
  bool injectable() override;
  /// Position mode only: the attribute mask from the station's kind bits
  /// and its operations' masks.
  void updateattributes() override;
  /// True outside position mode; else the attribute mask and the
  /// operation's, and-ed, must meet the kind and group masks.
  bool attributesallow(uint16_t object) override;
  /// True: peaks are weighed by the cost, not refused.
  bool checkexchange(uint16_t a1, uint16_t a2, uint16_t a3, uint16_t r1, uint16_t r2, uint16_t r3,
                     const uint16_t* list, uint16_t count) override;
  /// Whether moving `object` here from `source` improves the two stations
  /// (`budget` is not used). Refused while a stop is asked for, for an
  /// operation of a drift chain or fixed to a station, and when it is
  /// `source`'s only operation. Outside PERT mode the weighted squared
  /// deviations from the ideal times and the peak (or base-work) terms of
  /// both stations must drop; in PERT mode the stations are timed with the
  /// move and the PERT rule decides, and on acceptance `sourcetime` and
  /// `receivingtime` (when given) receive the new times, truncated.
  bool timefits(uint16_t object, int32_t budget, int32_t* sourcetime, int32_t* receivingtime,
                mplbinfo* source) override;
  /// The kind of the station in the line's workstation table (0 manual, 1
  /// robotized, 2 automated); the multi-product rule for a station number
  /// outside the table.
  uint8_t stationkind(uint16_t object) override;
  /// The placement rule: the pool takes everything; a station refuses an
  /// operation needing more operators than it has (PERT mode), one its
  /// zoning does not allow, and one whose mask, and-ed with the station's
  /// (the owner's, else the line's), misses the kind or a group mask. A
  /// station number outside the line refuses everything.
  bool kindcompatible(uint16_t object) override;
  /// With more than one operator the PERT value of the station's
  /// operations in variant v; else the multi-product sum (0 for a
  /// negative v).
  float varianttime(int32_t v) override;
  /// Cached. Outside PERT mode the multi-product station time; in PERT
  /// mode the timing over all variants, stored in the station (the cache
  /// stays invalid when the timing is stopped).
  float stationtime() override;
  /// Outside PERT mode `time` / ideal time; in PERT mode the station time
  /// / ideal time, whatever `time` is.
  double relativeload(double time) override;
  /// The ideal time x 0.01 (display units).
  float stationcycle() override;
  /// The station time x 0.01 (display units).
  float stationlead(int32_t variant) override;
  /// The chart label: the station's own number, whatever `number` says.
  void drawlabel(int32_t x, int32_t y, int32_t number) override;

  // Helpers.

  /// The station number when it is one of the line's W stations, else
  /// `tavunone`.
  uint16_t station() const;
  /// The owner's ideal time, cycle time and peak limit of the station; 0
  /// without owner or station.
  double idealtime() const;
  double cycletime() const;
  double peaklimit() const;
  /// The station's mask: the owner's, or the line's when that is 0.
  uint32_t stationmask() const;
  /// Drops the station's schedules (their records stay in the buffer until
  /// it is compacted).
  void dropschedules();

private:
  bool plainfits(uint16_t object, tavuinfo& source);
  bool pertfits(uint16_t object, tavuinfo& source, int32_t* sourcetime, int32_t* receivingtime);
};

#endif
