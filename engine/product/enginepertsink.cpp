// The engine's channels behind the reports of the timing unit.
#include "engine/product/enginepertsink.h"

#include "engine/api/channels.h"
#include "engine/api/runflags.h"

namespace {

class channelsink : public pertsink {
public:
  void log(uint32_t style, const char* text) override { txtwrite(style, "%s", text); }
  void show(const char* text) override { showmsg(-1, "%s", text); }
};

} // namespace

pertsink* enginepertsink()
{
  static channelsink sink;
  return &sink;
}

pertcontrol enginepertcontrol() { return {&fastabortflag, enginepertsink()}; }
