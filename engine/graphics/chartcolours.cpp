/*
 * Looks up colours for the charts: a kind of work maps to a fixed run of pen and brush pairs, and
 * a link number maps to its entry in the table of `orgfile`.
 */
#include "engine/graphics/chartcolours.h"

#include "engine/linefile/orgfile.h"

std::span<const kindcolours> kindparts(int32_t kind)
{
  // The arrays are static, so the returned span stays valid after the call.
  static constexpr kindcolours manual[] = {manualcolours};
  static constexpr kindcolours robotized[] = {robotcolours};
  static constexpr kindcolours automated[] = {automatcolours};
  static constexpr kindcolours manualrobotized[] = {manualcolours, robotcolours};
  static constexpr kindcolours manualautomated[] = {manualcolours, automatcolours};
  static constexpr kindcolours robotizedautomated[] = {robotcolours, automatcolours};
  static constexpr kindcolours any[] = {manualcolours, automatcolours, robotcolours};
  switch (kind) {
  case kindmanual: return manual;
  case kindrobotized: return robotized;
  case kindautomated: return automated;
  case kindmanualrobotized: return manualrobotized;
  case kindmanualautomated: return manualautomated;
  case kindrobotizedautomated: return robotizedautomated;
  case kindany: return any;
  default: return {};
  }
}

uint32_t linkcolour(int64_t link)
{
  if (orgfile != nullptr && orgfile->links != nullptr && link >= 0 && link < orgfile->links->count &&
      static_cast<size_t>(link) < orgfile->links->colors.size())
    return static_cast<uint32_t>(orgfile->links->colors[static_cast<size_t>(link)]);
  // A COLORREF keeps red in its low byte.
  return 0x0000FF;
}
