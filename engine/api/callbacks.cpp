// The host callback table, its defaults and its setters, all generated from
// the one slot list of the public header.
#include "engine/api/callbacks.h"

#include <cstring>

#include "engine/api/grcontext.h"
#include "engine/framework/individual.h"

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

#define KV_DEFAULT_NOTHING(slot, ret, params) \
  ret default_##slot params {}
#define KV_DEFAULT_ZERO(slot, ret, params) \
  ret default_##slot params { return 0; }
#define KV_DEFAULT_ONE(slot, ret, params) \
  ret default_##slot params { return 1; }
#define KV_DEFAULT_OWN(slot, ret, params) ret default_##slot params;
#define KV_DEFAULT(number, slot, setter, ret, params, dflt) KV_DEFAULT_##dflt(slot, ret, params)
TAVU_CALLBACK_SLOTS(KV_DEFAULT)
#undef KV_DEFAULT

void default_getmouseposfunc(int32_t window, int32_t* x, int32_t* y)
{
  if (x != nullptr)
    *x = 0;
  if (y != nullptr)
    *y = 0;
}

// Measured on the surface the host lent last; the font is the surface's own.
int32_t default_getstringwidthfunc(int32_t font, const char* text)
{
  tavu_dc* dc = grdc.load();
  if (text == nullptr || dc == nullptr || dc->ops == nullptr || dc->ops->textwidth == nullptr)
    return 0;
  return dc->ops->textwidth(dc, text, static_cast<int32_t>(std::strlen(text)));
}

int32_t default_grsynchronizefunc(void* indi, int32_t a, int32_t b)
{
  if (indi == nullptr)
    return 0;
  return static_cast<individual*>(indi)->grsynchronizecall(a, b);
}

int32_t default_parameditfunc(const char* title, uint8_t flag, const char* const* names,
                              const char* const* values, const char* const* helps, uint8_t flag2,
                              char* buffer, const char* const* contexts, const char* contexttext,
                              int32_t* contextindex)
{
  hostcall(txtwritefunc)(0x17F007F, "Default parameters applied.\n");
  return 1;
}

#pragma GCC diagnostic pop

} // namespace

hostcallbacktable hostcallbacks = {
#define KV_INITIAL(number, slot, setter, ret, params, dflt) {&default_##slot},
    TAVU_CALLBACK_SLOTS(KV_INITIAL)
#undef KV_INITIAL
};

void resethostcallbacks()
{
#define KV_RESET(number, slot, setter, ret, params, dflt) \
  hostcallbacks.slot.store(&default_##slot, std::memory_order_release);
  TAVU_CALLBACK_SLOTS(KV_RESET)
#undef KV_RESET
}

extern "C" {

// A null pointer would leave the engine calling through null, so it puts the
// slot's default back instead.
#define KV_SETTER(number, slot, setter, ret, params, dflt)                                 \
  TAVU_API void setter(slot##_t callback)                                                  \
  {                                                                                        \
    hostcallbacks.slot.store(callback != nullptr ? callback : &default_##slot,             \
                             std::memory_order_release);                                   \
  }
TAVU_CALLBACK_SLOTS(KV_SETTER)
#undef KV_SETTER

TAVU_API void setpencolorfunc(tavu_anyfunc_t) {}

TAVU_API void setbrushfunc(tavu_anyfunc_t) {}

} // extern "C"
