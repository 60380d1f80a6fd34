#ifndef KV_ENGINE_PRODUCT_ENGINEPERTSINK_H
#define KV_ENGINE_PRODUCT_ENGINEPERTSINK_H

#include "engine/product/pertsink.h"

/// The engine's side of the timing unit: reports go to the log channel
/// (`txtwrite`, silent after a fast abort) and the message box (`showmsg`).
pertsink* enginepertsink();

/// The control of a timing inside the engine: it stops on `fastabortflag`
/// and reports through `enginepertsink`.
pertcontrol enginepertcontrol();

#endif
