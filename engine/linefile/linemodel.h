#ifndef KV_ENGINE_LINEFILE_LINEMODEL_H
#define KV_ENGINE_LINEFILE_LINEMODEL_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class instance;

/// The run-time line model: the parsed line file (`orgfile`) converted for
/// the solver. The operations of one link are merged into one solver
/// operation, times are held in hundredths of the file's time unit,
/// precedences name solver operations, and every solver operation has a
/// variant mask.

/// One solver operation.
struct Operation {
  int16_t npreds = 0;
  std::vector<int16_t> preds; ///< solver numbers of the predecessors
  int32_t number = 0;         ///< solver number
  int32_t lineop = 0;         ///< the line-file row that represents it
  int32_t link = -1;          ///< -1 none
  uint16_t stationpos = 0;    ///< position in its station's list (set by the solution)
  uint8_t merged = 0;         ///< 0 after the conversion
  uint32_t times[3] = {};     ///< manual, robotized, automated, in hundredths
  uint8_t kind = 0;           ///< the row's kind; for a linked operation the kinds all its rows allow
  uint8_t movable = 0;
  int32_t station = -1; ///< -1 none
  std::string zoning;   ///< zoning restriction (copy)
};

/// One workstation of a solution; the conversion leaves it empty, with room
/// for every solver operation.
struct workstation {
  uint8_t fixedmark = 0; ///< 1: holds linked per-variant times; 2: holds a fixed operation
  uint8_t kind = 0;      ///< 0 to 2
  int16_t nops = 0;
  std::vector<uint16_t> ops;    ///< run-time operations in precedence order
  std::vector<uint8_t> opkinds; ///< the kind each of them takes on the station
  int32_t value = 0;
};

/// Variant membership of one solver operation.
struct VarOperation {
  std::vector<uint8_t> mask; ///< bit v of byte v / 8: belongs to variant v
  int32_t number = 0;        ///< solver number
};

struct LineVariants {
  std::vector<float> percents;     ///< one per variant
  std::vector<VarOperation> masks; ///< one per solver operation
  int32_t nvariants = 0;
  int32_t nops = 0;
};

struct DataInOut {
  int32_t seed = 0;
  uint16_t nops = 0;                     ///< solver operations (after link merging)
  std::vector<Operation> ops;            ///< in line-file order of their first row
  int32_t cycletime = 0;                 ///< preferred cycle time x 100
  int32_t maxpeak = 0;                   ///< preferred maximum peak time x 100
  int16_t nworkstations = 0;             ///< 0 after the conversion
  std::vector<workstation> workstations; ///< one per solver operation
  std::unique_ptr<LineVariants> variants;
};

/// The run-time line model of the last conversion.
extern DataInOut* datainout;

/// Bytes of a variant mask for nv variants: one bit each, at least one byte.
int32_t variantmaskbytes(int32_t nv);

/// Builds the run-time model from `orgfile`, frees the previous `datainout`
/// (or keeps it emptied while the host holds it, `holdmodel`) and makes the
/// new one `datainout`, owned by the solver record
/// (`mplbdata`, which frees it when it is emptied). Fills the line file's predecessor and
/// successor lists on the way and recomputes its rows' average durations
/// and its link times. A linked operation does the kinds of work that
/// every row of its link allows, whatever the link's own type; a link whose
/// rows allow no kind of work together fails the conversion. The product's
/// per-workstation operator counts are not set here.
/// @param inst the instance the model is made for (unused by the conversion).
/// @return the new model, or null after logging the failure (`datainout`
/// is then null).
DataInOut* convertlinemodel(instance* inst);

/// Fills the variant masks of the solver operations from the rows' variant
/// sets of `orgfile`, and recomputes the times of linked operations of
/// `datainout` as the variant-weighted sums over their rows.
/// @param newindex solver number of each row, -1 for rows merged into another
/// @param linkperrow link of each row, -1 none
/// @return false after logging the failure.
bool convertvariants(LineVariants& variants, int32_t nops, int32_t nvariants, const int32_t* newindex,
                     const int32_t* linkperrow);

/// Frees a model with everything it owns; null is allowed.
void freedatainout(DataInOut* model);

/// The host holds the address of `model`, the current model, as the
/// handle of its line. Until the host gives the handle back
/// (`givebackmodel`), a conversion that replaces the model does not free
/// it but empties and keeps it, so that no later model takes its address:
/// a handle given back for a line let go never names a line loaded since.
void holdmodel(DataInOut* model);

/// The host gives back a handle: a model of a line let go since is freed
/// now, the current model by the conversion that replaces it. A handle
/// the host does not hold changes nothing.
void givebackmodel(intptr_t handle);

/// The index of the operation with that solver number; 0xFFFF when none.
uint16_t findoperation(const DataInOut& model, int32_t number);

/// The average of a solver operation's times: the mean of the nonzero
/// times, truncated toward zero; 0 when all are 0.
void setavgtime(uint32_t& averagetime, const int32_t* times, int32_t count);

#endif
