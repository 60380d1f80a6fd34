#include "engine/graphics/chartcolours.h"

#include "engine/linefile/orgfile.h"

uint32_t linkcolour(int64_t link)
{
  if (orgfile != nullptr && orgfile->links != nullptr && link >= 0 && link < orgfile->links->count &&
      static_cast<size_t>(link) < orgfile->links->colors.size())
    return static_cast<uint32_t>(orgfile->links->colors[static_cast<size_t>(link)]);
  return 0x0000FF;
}
