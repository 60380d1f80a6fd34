#ifndef KV_ENGINE_LAYERS_MULTIPRODUCT_MPLBINSTANCE_H
#define KV_ENGINE_LAYERS_MULTIPRODUCT_MPLBINSTANCE_H

#include <cstdint>
#include <vector>

#include "engine/layers/linebalancing/lbinstance.h"

struct DataInOut;

/// The instance of the multi-product line-balancing problem. It reads no
/// instance file of its own: a line arrives as a line file, by path
/// (`readinstance4ext`) or as text in memory (`setinstancememio`), is
/// parsed into `orgfile` and converted into the run-time line model
/// (`datainout`), and `loadinstance` builds the solver record `mplbdata`
/// from it: one operation record per run-time operation, the variants,
/// the precedences of the solver operations (`predlist`, `succlist`) and
/// the per-operation tables (mplbtables.h). It also opens the engine's
/// four chart windows, makes the threads' work arrays of the sliding local
/// search (`mplbthdatatype`), and sets the add limit of that search.
///
/// Overrides of `lbinstance`, in slot order: `create`, `destroy`,
/// `randominstance`, `readinstancefile`, `prepareinstance`, `canclose`,
/// `clearinstance`, `saveinstance`, `randinstance4ext`, `readinstance4ext`,
/// `setinstancememio`, `freedata4ext`, `loadinstance`, `newthreaddata`,
/// `freethreaddata`, `allocthreadarrays`, `freethreadarrays`. The product's
/// instance derives from it.
class mplbinstance : public lbinstance {
public:
  // Display state of the chart windows, set by `prepareinstance`.
  int32_t shownvariant = -1;      ///< -1: all models
  uint8_t variantspread = 0;      ///< the per-variant spread is shown
  int16_t shownoperation = -1;    ///< -1: none
  int16_t highlightedstation = -1;///< -1: none
  uint8_t shownumbers = 1;        ///< the precedence graph numbers its operations
  uint8_t viewastyped = 1;        ///< the precedence graph shows the line as typed, else as the solver sees it

  /// The handle of the line loaded now, 0 once freed or let go by the next
  /// load: the only handle `freedata4ext` frees.
  intptr_t linehandle = 0;
  std::vector<uint16_t> stationorderwork; ///< work array of the station ordering (run-time operations)
  std::vector<uint16_t> visited;          ///< marks of the precedence build (run-time operations)

  /// Sets up the chart windows through the host: window 3 the control
  /// window; window 0 800 x 400; windows 1 and 2 400 x 600 ("KESTRAVA
  /// Station Details", "KESTRAVA Precedence Graph"); window 3 400 x 300
  /// ("KESTRAVA Optimization Progress").
  mplbinstance();
  /// Frees the zoning table.
  ~mplbinstance() override;

  instance* create() override;
  void destroy() override;
  /// Not supported: " *** ERROR: Random instance called."; 0.
  int32_t randominstance(int32_t quiet, population* pop) override;
  /// Not supported: " *** ERROR: Read instance called."; 0.
  int32_t readinstancefile(const char* path, int32_t quiet, population* pop, int32_t mode) override;
  /// The add limit, the line's seed, the bin-packing preparation, the
  /// operations' average times and the display state.
  void prepareinstance(population* pop, int32_t mode) override;
  /// -1 unless the line came as text; then the user is asked whether to
  /// stop and return the results: no 0; yes 1, with the result text (a
  /// copy from `malloc`) stored through the result pointer when there is one.
  int32_t canclose(population* pop) override;
  /// Frees the zoning table.
  void clearinstance() override;
  /// Not supported: " *** ERROR: Save instance called."; 0.
  int32_t saveinstance(const char* path, population* pop) override;
  /// Not supported: "Call Rand Instance"; 0. It lets go of the line loaded
  /// before, as every load for an external host does.
  intptr_t randinstance4ext() override;
  /// Reads, parses and converts the line file at `path`; the new
  /// run-time model, or 0 (and no parsed line is kept).
  intptr_t readinstance4ext(const char* path) override;
  /// Parses and converts the line text (cut in place, restored); the new
  /// run-time model, or 0 (and no parsed line is kept). `result` is not
  /// used here.
  intptr_t setinstancememio(char* text, char** result) override;
  /// Deletes the parsed line when `handle` is the line loaded now; 1.
  /// Any other handle (of a line let go by a later load, or freed
  /// already) frees nothing: 0, after a line on the log.
  int32_t freedata4ext(intptr_t handle) override;
  /// Builds the solver record from the run-time model `handle`, which
  /// must be the current one (`datainout`). Refuses, after a message, a
  /// model that is not, a cycle time of 0 and operations whose
  /// precedences form a cycle.
  bool loadinstance(intptr_t handle) override;
  /// An `mplbthdatatype` with thread number -1.
  bool newthreaddata(threaddatatype** record) override;
  void freethreaddata(threaddatatype* record) override;
  /// The grouping arrays, then the sliding search's; false when memory runs out.
  bool allocthreadarrays(threaddatatype* record) override;
  void freethreadarrays(threaddatatype* record) override;

  // Steps of `loadinstance`.

  /// The variants of the run-time model into the solver record: none with
  /// implicit variants, else the percentages and, per run-time operation,
  /// its mode and a copy of its variant mask.
  void copyvariants(const DataInOut& model);
  /// `predlist` and `succlist` of the solver operations: every
  /// predecessor of a run-time operation held by s, through its solver
  /// operation, once, other than s itself. A predecessor number that names
  /// no run-time operation is skipped with a message.
  bool buildsolverprecedences(const DataInOut& model);
  /// After a line was read into `model` (null when it failed): the main
  /// chart's height for the line's workstations (`mainchartheight`); when
  /// it changes, the host is asked for window 0 of that fixed size.
  /// Answers the model as a handle.
  intptr_t sizedchart(DataInOut* model);
};

/// The add limit of the sliding search for `operations` operations on
/// `stations` workstations: 3 with fewer than two stations; with r the
/// operations per station, 200 up to r = 3, 3 from r = 30, and
/// 200.5 - (r - 3) x 7.296296 truncated between.
uint32_t addlimitfor(uint32_t operations, int32_t stations);

#endif
