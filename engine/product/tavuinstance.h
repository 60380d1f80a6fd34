#ifndef KV_ENGINE_PRODUCT_TAVUINSTANCE_H
#define KV_ENGINE_PRODUCT_TAVUINSTANCE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/layers/multiproduct/mplbinstance.h"
#include "engine/product/operpositions.h"

struct orgoptype;

/// One value of an attribute group, as the operations name it.
struct attributeentry {
  std::string text;
  uint32_t bit = 0;  ///< 8, 16, 32, ...: bit 3 upward in group, then text order
  uint8_t group = 0; ///< 0 to 2
};

/// The product's problem instance. The line arrives as for the
/// multi-product instance (`setinstancememio`, `readinstance4ext`,
/// `loadinstance`); this class turns it into the run tables of the
/// product (tavutables.h) when a run is set up, and hands the result back
/// at the end.
///
/// `prepareinstance`(population, mode), the run set-up:
///
///     mode 0 only (a newly loaded line):
///       A1  W, the station operator counts and attribute masks
///       A2  operator positions and attribute groups (`operatorpositions`)
///       A3  the peak-time weight (the user's, or the line's)
///       A4  report of the local improvement
///       A5  W lowered to N when larger
///       A6  base and optional work
///       A7  durations, total duration, base-work share
///       A8  to A10  per-variant durations, model proportions checked
///       A11 PERT mode
///       A12 ideal, cycle and peak times of the stations
///       A13 the line-file operations' durations, operators, positions
///       A14 drift chains
///       A15 position sets of linked operations
///       A16 totals; ideal times scaled to the total duration
///     every mode:
///       B1  zoning           B2  operation attribute masks
///       B3  positions as zoning            B4  operation count check
///       B5  fixed stations   B6  which operation fits nowhere
///       B7  seed and the multi-product set-up
///       B8  progress charts  B9  display state
///       B10 to B12  precedence distances, shared variants
///       B13 theoretical spread             B14 bad attribute tails
///       B15 base/optional work handling (host menu)
///
/// Every check comes before the tables it protects are written; a failed
/// check shows or logs its message and raises `setupfailed` (the
/// population initialisation then stops). Unlike the line file's own
/// rules, the set-up refuses W outside 1 to 256, station cycle and peak
/// times of 0 or less, a line whose operations take no time, a peak-time
/// weight outside [0, 1], and a link whose rows' zonings share no
/// workstation (a linked operation goes where the zonings, kinds and
/// attribute values of all its rows allow). After the fixed stations it
/// checks the hard rules alone (hardrules.h): a line that no assignment
/// meets keeps its tables, but its members are not built, and the first
/// one says which rule cannot be met.
///
/// Overrides of `mplbinstance`, in slot order: `create`, `destroy`,
/// `getdatafromclipboard`, `putresultinclipboard`, `prepareinstance`,
/// `loadfailed`, `canclose`, `clearinstance`, `newthreaddata`,
/// `freethreaddata`, `allocthreadarrays`, `freethreadarrays`,
/// `groupestimate`.
///
/// Threads: the set-up, `canclose` and the clipboard operations run on the
/// thread that calls the engine, never while workers search.
class tavuinstance : public mplbinstance {
public:
  static constexpr uint32_t maxattributes = 29;
  static constexpr uint32_t maxattributegroups = 3;

  double spreadratio = 0.0;                ///< theoretical spread / total duration
  attributeentry attributes[maxattributes];///< the attribute values the operations name
  int32_t nbrattributes = 0;
  uint32_t attributegroups[maxattributegroups] = {}; ///< per group: the bits of its values
  positiontable positions;                 ///< the operator position names
  int32_t nbrpositions = 0;

  /// The multi-product instance with empty attribute and position tables.
  tavuinstance();
  /// `clearinstance`, then the multi-product instance.
  ~tavuinstance() override;

  instance* create() override;
  void destroy() override;
  /// The clipboard's text (through the host's clipboard callback) written
  /// to "ClipbTmp.tsv" in the engine's own cache folder (cachefolder.h),
  /// for the host to load as a line file. No text, or a text of 100000
  /// characters or more: "Clipboard contents too large.". Without a cache
  /// folder, or where "ClipbTmp.tsv" is not a regular file, a message says
  /// so and nothing is written.
  /// @return the file's path (valid until the next call), or null.
  const char* getdatafromclipboard() override;
  /// The OPERATION STATION TABLE of the population's output copy to the
  /// host's clipboard.
  /// @return the text's length; 0 when the writer fails; -3 when memory runs out.
  int32_t putresultinclipboard(population* pop) override;
  /// The run set-up (see above).
  void prepareinstance(population* pop, int32_t mode) override;
  /// Nothing.
  void loadfailed(population* pop) override;
  /// The end-of-run hand-over for a line given as text: -1 (no opinion)
  /// for a line from a file; else the user is asked "End the optimization
  /// and\nreturn the results?": no 0; yes 1, with the solution output of
  /// the population's output copy stored through the result pointer when
  /// there is one (a block from `malloc`, freed by the receiver with
  /// `free`; `storeresult`); 0 when the text cannot be written or copied.
  /// Line data freed before the close (`freedata4ext`) leaves no text to
  /// write: yes then answers 1 with no text, and the log says why.
  int32_t canclose(population* pop) override;
  /// Frees the set-up's tables, the attribute and position tables, the bad
  /// attribute tail store and the zoning table.
  void clearinstance() override;
  /// A `tavuthdatatype` with thread number -1 and no arrays.
  bool newthreaddata(threaddatatype** record) override;
  void freethreaddata(threaddatatype* record) override;
  /// The multi-product arrays, then the five product records for the
  /// line's line-file operations; false when memory runs out.
  bool allocthreadarrays(threaddatatype* record) override;
  void freethreadarrays(threaddatatype* record) override;
  /// The number of workstations in the line's workstation table; 0 without one.
  uint32_t groupestimate() override;

  /// Operator positions and attribute groups of the line (step A2):
  /// position mode, the position table, the stations' operator positions,
  /// the operations' position sets, the attribute table and its group
  /// masks, and the stations' attribute masks.
  /// @return false after the message of the first failure.
  bool operatorpositions();
  /// The attribute mask of solver operation `op`: its row's kind bits and
  /// every higher bit, narrowed to the value it names in each group; for a
  /// linked operation what the masks of all the rows of its link share.
  uint32_t opattributes(uint16_t op) const;

private:
  bool validate();                 // the checks before any table is written
  void makelinkrows();
  void setupstations();
  bool setupweight();
  void reportlocalopt(population* pop);
  void lowerstations();
  void markbasework();
  void setupdurations();
  bool setupvariantdurations();
  void setupstationtimes();
  bool setuplineops();
  void setupdrift();
  void setuplinkpositions();
  void reporttotals();
  bool setupzoning();
  void positionzoning();
  void setupfixed();
  void checkfeasibility();
  bool setupdistances();
  bool setupopenfloors();
  bool setupfillable();
  void setupspread();
  void choosework();
  bool countwork();

  int32_t attributeindex(std::string_view text, uint8_t group) const;
  // The attribute mask of one line-file row.
  uint32_t rowattributes(const orgoptype& row) const;

  std::string clipboardpath_;
  std::vector<uint32_t> rowpositionmasks_; ///< per line-file operation: the position bits it names
  // Totals of A12, reported by A16.
  double totalcycle_ = 0.0;
  double totalpeak_ = 0.0;
};

#endif
