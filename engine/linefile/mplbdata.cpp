// The solver record of a multi-product line.
#include "engine/linefile/mplbdata.h"

#include <algorithm>
#include <limits>

#include "engine/linefile/orgfile.h"

// Keeps the solver record of a multi-product line: empties it and works out the times of its
// operation records. `opvarianttimes` copies times and variant bits from the run-time model into a
// record, and `setweightedtimes` then turns them into one percentage-weighted figure per time
// column, so it has to run second. Both read the variants and the cycle time from the shared
// `mplbdata`, which must be filled before them.
void mplb::clear()
{
  operations.clear();
  operations.shrink_to_fit();
  solverindex.clear();
  solverindex.shrink_to_fit();
  // Marking the record as borrowed after the release makes a second call harmless, since the model
  // is freed only while the flag is 0.
  if (borrowed == 0) {
    if (datainout != nullptr)
      freedatainout(datainout);
    datainout = nullptr;
    borrowed = 1;
  }
  varianttable = LineVariants();
  variants = &varianttable;
  lineops = 0;
  nops = 0;
  maxpeak = 0;
  cycletime = 0;
}

namespace {

// Caps before the cast, so that 3000000000 becomes 2147483647 and not a negative time.
int32_t solvertime(uint32_t hundredths)
{
  return static_cast<int32_t>(std::min<uint32_t>(hundredths, std::numeric_limits<int32_t>::max()));
}

} // namespace

void setweightedtimes(operation& record)
{
  const LineVariants& variants = *mplbdata.variants;
  for (int column = 0; column < 3; ++column) {
    if (variants.nvariants == 0) {
      record.weighted[column] = static_cast<int32_t>(std::min<uint32_t>(record.averagetime, std::numeric_limits<int32_t>::max()));
      continue;
    }
    // With percentages 60 and 40, a time of 1000 sums to 60000, then 100000, and gives 1000; a
    // record by kind that belongs to the first variant only gets 600.
    const int32_t time = static_cast<size_t>(column) < record.times.size() ? record.times[static_cast<size_t>(column)] : 0;
    int64_t sum = 0;
    for (int32_t v = 0; v < variants.nvariants; ++v) {
      if (record.timemode == timesbykind && !record.invariant(v))
        continue;
      const double percent = static_cast<size_t>(v) < variants.percents.size() ? variants.percents[static_cast<size_t>(v)] : 0.0;
      const double grown = static_cast<double>(sum) + time * percent;
      // Converting a double beyond the int64_t range is undefined, hence the cap before the cast.
      sum = grown < 9.0e18 ? static_cast<int64_t>(grown) : std::numeric_limits<int64_t>::max();
    }
    record.weighted[column] = static_cast<int32_t>(std::min<int64_t>(sum / 100, std::numeric_limits<int32_t>::max()));
  }
}

bool opvarianttimes(operation& record, const DataInOut& model)
{
  // Checked before anything is written, so a refused record keeps its old contents.
  if (record.merged.empty() || record.merged.front() >= model.ops.size())
    return false;
  const Operation& first = model.ops[record.merged.front()];
  const int32_t nvariants = mplbdata.variants->nvariants;
  const size_t bytes = static_cast<size_t>(variantmaskbytes(nvariants));
  record.timecount = 3;
  record.times.assign(3, 0);

  // Implicit variants: the kind times, no variant bits.
  if (orgfile != nullptr && orgfile->implicitvariants != 0) {
    for (int j = 0; j < 3; ++j)
      record.times[static_cast<size_t>(j)] = solvertime(first.times[j]);
    record.variantbits.clear();
    // `setweightedtimes` falls back on this average when the record has no variants.
    record.averagetime = static_cast<uint32_t>(record.times[0]);
    record.accumulator = 0;
    return true;
  }

  // A fixed operation takes the whole cycle in every variant.
  if (record.timemode == timesfixed) {
    // Tested after implicit variants, so a fixed operation of such a line keeps the model's times.
    record.times.assign(3, solvertime(mplbdata.cycletime));
    record.variantbits.assign(bytes, 0xFF);
    return true;
  }

  // 2 and 3 - The first member's times and variant mask.
  for (int j = 0; j < 3; ++j)
    record.times[static_cast<size_t>(j)] = solvertime(first.times[j]);
  const std::vector<VarOperation>& masks = mplbdata.variants->masks;
  const uint16_t member = record.merged.front();
  if (nvariants < 2 || member >= masks.size()) {
    record.variantbits.assign(bytes, 0xFF);
  } else {
    // Starting from zero leaves an operation out of variants that a shorter mask does not cover;
    // surplus mask bytes are dropped.
    record.variantbits.assign(bytes, 0);
    const std::vector<uint8_t>& mask = masks[member].mask;
    std::copy_n(mask.begin(), std::min(mask.size(), bytes), record.variantbits.begin());
  }
  return true;
}
