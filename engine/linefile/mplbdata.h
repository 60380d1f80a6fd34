#ifndef KV_ENGINE_LINEFILE_MPLBDATA_H
#define KV_ENGINE_LINEFILE_MPLBDATA_H

#include <cstdint>
#include <vector>

#include "engine/linefile/linemodel.h"

/// The solver record of a multi-product line: the run-time line model
/// (`DataInOut`) as the search reads it. The multi-product instance builds
/// it when a line is loaded; during a search it is read-only.
///
/// Times are integers in hundredths of the line's time unit.

/// How an operation record holds its times.
enum optimemode : uint8_t {
  timesbykind = 0,    ///< three times (manual, robotized, automated) with variant bits
  timespervariant = 1,///< one summed time per variant
  timesfixed = 2,     ///< a fixed operation: the cycle time three times, in every variant
};

/// No solver operation, no operation number.
inline constexpr uint16_t noop = 0xFFFF;
/// The link of an operation without one.
inline constexpr uint32_t nolink = 0xFFFFFFFFu;
/// The file station of an operation that the line file places on none.
inline constexpr uint32_t nofilestation = 0xFFFFFFFFu;

/// One solver operation.
struct operation {
  uint16_t index = 0;              ///< its own position in the table
  uint32_t row = 0;                ///< its row in the parsed line file
  uint32_t link = nolink;          ///< link number of the run-time operation
  uint32_t number = 0;             ///< the run-time operation's number (used by predecessor lists)
  uint8_t kind = 0;                ///< kind of work 0 to 6
  uint8_t timemode = timesbykind;  ///< `optimemode`
  int32_t timecount = 0;           ///< entries of `times`
  std::vector<int32_t> times;      ///< see `optimemode`
  uint32_t averagetime = 0;        ///< mean of the non-zero times; 0 when all are 0
  int32_t weighted[3] = {};        ///< weighted time in each time column, set with the average time
  uint16_t mergedcount = 0;        ///< run-time operations held
  std::vector<uint16_t> merged;    ///< their indices
  int32_t accumulator = 0;         ///< cleared whenever the average time is set
  std::vector<uint8_t> variantbits;///< bit v of byte v / 8: belongs to variant v
  uint8_t movable = 0;
  uint32_t filestation = 0;        ///< station given by the line file; `nofilestation` none

  /// Whether bit v of `variantbits` is set.
  bool invariant(int32_t v) const
  {
    const size_t byte = static_cast<size_t>(v) >> 3;
    return byte < variantbits.size() && (variantbits[byte] >> (v & 7) & 1u) != 0;
  }
};

/// The solver record.
struct mplb {
  uint8_t borrowed = 1;             ///< 1: `datainout` is owned elsewhere; 0: the record frees it
  LineVariants* variants;           ///< always `varianttable`
  LineVariants varianttable;        ///< the line's variants (none with implicit variants)
  uint16_t lineops = 0;             ///< operations of the run-time line model
  uint32_t nops = 0;                ///< operation records
  uint32_t maxpeak = 0;             ///< maximum peak time
  uint32_t cycletime = 0;
  std::vector<operation> operations;///< the solver operations
  std::vector<uint16_t> solverindex;///< per run-time operation, the record that holds it

  mplb() : variants(&varianttable) {}
  mplb(const mplb&) = delete;
  mplb& operator=(const mplb&) = delete;

  /// Empties the record: no operation records, no operation map, no
  /// variants; the run-time model is freed when the record owns it.
  void clear();
};

/// The one solver record, for the whole time the engine library is loaded.
extern mplb mplbdata;

/// Sets the record's weighted time in each time column: the sum over the
/// variants of its time in the column times the variant's percentage,
/// truncated after every addition, divided by 100; with implicit variants
/// (no variants in the record) its average time.
void setweightedtimes(operation& record);

/// Fills the times, the variant bits and (with implicit variants) the
/// average time of one operation record from the run-time model, by the
/// record's time mode: `timesbykind` the three times of its first
/// run-time operation and that operation's variant mask (every variant
/// when the line has fewer than two); `timesfixed` the solver record's
/// cycle time three times and every variant. With implicit variants the
/// record takes its run-time operation's three times, no variant bits,
/// and the manual time as its average.
/// @return false when the record names no run-time operation of `model`.
bool opvarianttimes(operation& record, const DataInOut& model);

#endif
