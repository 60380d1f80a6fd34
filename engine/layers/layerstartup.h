#ifndef KV_ENGINE_LAYERS_LAYERSTARTUP_H
#define KV_ENGINE_LAYERS_LAYERSTARTUP_H

#include <cstdint>

#include "engine/framework/enginestartup.h"

class population;

/// The problem layers the engine can be started with below the product.
enum class layerkind : uint8_t {
  binpacking,    ///< `bpinstance`, `bpinfo`, `bpindi`
  linebalancing, ///< `lbinstance`, `lbinfo`, `lbindi`
  multiproduct,  ///< `mplbinstance`, `mplbinfo`, `mplbindi`
};

/// Starts the engine with the classes of one layer, as the engine's own
/// start-up does with the product's: the log and work semaphores, the
/// start-up settings, the fitness template (a `Dfitness`), the
/// group-information template, the template individual, the population
/// (`popsize` members unless a preset size is set; worker threads after
/// `threadconfig`), the instance, and the binding of the instance to the
/// population (which starts the worker threads). An internal entry for the
/// benchmark program and the tests; no export.
///
/// @return false when the engine is already started (nothing changes), or
/// when an object could not be made (reported once; everything made is
/// freed).
/// Thread: the host's thread, before any run.
bool layerstartup(layerkind kind, uint32_t popsize);

/// The classes of a problem, as makers of a new object each.
using layerclasses = engineclasses;

/// `layerstartup` with the classes of a problem of its own (the product
/// starts the engine so, from the layer above).
bool layerstartup(const layerclasses& classes, uint32_t popsize);

/// Stops the population (and its worker threads) and frees what
/// `layerstartup` made; the engine globals are null again. Nothing when
/// no layer is started.
/// Thread: the thread that called `layerstartup`, after the last run.
void layercleanup();

/// Loads a line given as text into a line layer, as the run
/// export does with a line the host hands over: the instance parses and
/// converts the text (`setinstancememio`, which keeps the text and
/// `result` as the line's source), `loadinstance` builds the solver record,
/// every individual is prepared and the population initialised.
///
/// Memory: `text` is lent and cut in place (restored before the call
/// returns); it must stay alive while the line is loaded, as must `result`.
/// @return -1 loaded and prepared, 1 stopped by an abort request, 0
/// failure (after the messages of the step that failed).
/// Thread: the thread that called `layerstartup`, no run going on.
int32_t loadlinetext(population* pop, char* text, char** result);

#endif
