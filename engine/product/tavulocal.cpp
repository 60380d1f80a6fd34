// Local improvement of a product solution and the station tests the
// sliding search asks of it, the station order along the line and the
// operations' times per variant.
//
//     Localimprovement:
//       fill empty stations; while some stay empty, stop
//       the line's fixed stations and marks; a copy in the work individual
//       a consistent operation order (else a new start)
//       the multi-product sliding search, which asks `timefits` of the
//       station information and `mayreplace`, `maymergestations` and
//       `findreplacement` here; the copy back when it leaves no consistent
//       operation order
//       the cost
#include <algorithm>
#include <vector>

#include "engine/api/channels.h"
#include "engine/api/runflags.h"
#include "engine/layers/multiproduct/mplbtables.h"
#include "engine/linefile/mplbdata.h"
#include "engine/product/oplists.h"
#include "engine/product/tavufitness.h"
#include "engine/product/tavuallowed.h"
#include "engine/product/tavuindi.h"
#include "engine/product/tavuinfo.h"
#include "engine/product/tavutables.h"

void tavuindi::Localimprovement(int32_t flag)
{
  // Nothing to improve without groups.
  worktext("LocImp<-");
  if (groups == nullptr) {
    worktext("LocImp->");
    return;
  }
  // A station left empty costs more than any balance: fill it first.
  if (k < nbrws) {
    fillemptystations(nullptr);
    if (k < nbrws) {
      markchanged(255);
      worktext("LocImp->");
      return;
    }
  }
  // The line's own fixed stations again, and no station kept.
  resetfixed();
  std::fill_n(stationkept, MAXNBWS, 0);
  // The thread's last work individual is the decoder's backup.
  auto* work = dynamic_cast<tavuindi*>(getworkindi(nbrworkindis() - 1));
  if (work == this)
    work = nullptr;
  if (work != nullptr)
    work->copygrouping(this);
  // Without a consistent operation order a new start, else the sliding
  // search.
  if (!makeoporder()) {
    txtwrite(stylered, "Can't find an oporder1.\n");
    initialize(-1);
  } else {
    tavufitness before;
    before.assign(peekfitness());
    // The sliding search's lightest-station rule serves emptying a
    // station; the product keeps all of its W stations, so it slides
    // without it.
    const uint8_t slide = slideflag;
    slideflag = 0;
    mplbindi::Localimprovement(flag);
    slideflag = slide;
    // The moves weigh two stations at a time; the cost also weighs the
    // stations over their peak limits against the whole line, so the
    // moves together may cost more: the solution is then kept as it was.
    if (work != nullptr && (!makeoporder() || peekfitness()->isworse(&before)))
      copygrouping(work);
  }
  getfitness();
  // The improvement is done.
  worktext("LocImp->");
}

bool tavuindi::opallowedonws(uint16_t object, uint16_t station)
{
  if (object >= n || station >= nbrws)
    return false;
  const uint32_t own = stationdata.stationmasks[station];
  return allowed(object, station, own != 0 ? own : wsattribmask[station]);
}

bool tavuindi::mayreplace(int32_t) { return restrictedpass == 0; }

bool tavuindi::precedesinslide(bool, int32_t, int32_t) { return true; }

void tavuindi::orderstations()
{
  if (groups == nullptr)
    return;
  uint16_t placed = 0;
  for (uint16_t s = 0; s < nbrws; ++s)
    for (uint16_t p = 0; p < k; ++p)
      if (stationinfo(grouplist[p].number)->stationnumber == s)
        stationorder[placed++] = grouplist[p].number;
  // A group without a number of the line still holds operations: it
  // follows, so that they are drawn and written.
  for (uint16_t p = 0; p < k; ++p)
    if (stationinfo(grouplist[p].number)->stationnumber >= nbrws)
      stationorder[placed++] = grouplist[p].number;
}

float tavuindi::opvarianttime(uint16_t object, int32_t v)
{
  if (object >= n || v < 0)
    return 0.0f;
  // Implicit variants: the line's one variant holds every operation.
  if (lineopvariantdurations.empty())
    return v == 0 ? static_cast<float>(opoperators[object] * opoperduration[object]) : 0.0f;
  if (static_cast<size_t>(v) >= lineopvariantdurations.size())
    return 0.0f;
  const std::vector<double>& times = lineopvariantdurations[static_cast<size_t>(v)];
  std::vector<uint16_t> rows(lineopoperators.size());
  const uint32_t count = expandops(rows, std::span<const uint16_t>(&object, 1));
  double work = 0.0;
  for (uint32_t i = 0; i < count; ++i)
    if (rows[i] < times.size())
      work += lineopoperators[rows[i]] * times[rows[i]];
  return static_cast<float>(work);
}
