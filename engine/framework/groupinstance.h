#ifndef KV_ENGINE_FRAMEWORK_GROUPINSTANCE_H
#define KV_ENGINE_FRAMEWORK_GROUPINSTANCE_H

#include <cstdint>

#include "engine/framework/instance.h"
#include "engine/framework/objectlimit.h"

/// The instance of a grouping problem: n objects (`NBROBJ`) to be divided
/// into groups, the object checks of the preparation, and the work records
/// of the grouping individual (`grpthdatatype`, one per thread). The
/// instance owns the group-information template (`infotemplate`) and
/// destroys it with itself.
class groupinstance : public instance {
public:
  uint16_t NBROBJ = 0;             ///< number of objects, at most `MAXNBROBJ`
  uint16_t* objectmap = nullptr;   ///< n words for the layers (each object's representative)
  uint8_t* uniquemarks = nullptr;  ///< n bytes, 1 = the object is unique

  groupinstance();
  /// Frees both arrays and destroys `infotemplate`.
  ~groupinstance() override;

  instance* create() override;
  void destroy() override;
  /// Code size 2n + 4, the object tables, the object check and its log line.
  void prepareinstance(population* pop, int32_t mode) override;
  /// A `grpthdatatype` with holder -1 and no arrays.
  bool newthreaddata(threaddatatype** record) override;
  /// Frees the record's arrays (when still set) and the record.
  void freethreaddata(threaddatatype* record) override;
  /// The nine arrays of the record, n + 1 elements each; false at the first
  /// failed allocation.
  bool allocthreadarrays(threaddatatype* record) override;
  void freethreadarrays(threaddatatype* record) override;

  // Appended operations, in slot order.

  /// Expected number of groups; 0 = no estimate.
  virtual uint32_t groupestimate();
  /// Fixed number of groups; 0 = no fixed limit.
  virtual uint32_t grouplimit();
  /// The object's number in the data as read (the layers may reorder).
  virtual uint16_t originalobjnbr(uint16_t object);
  virtual int32_t swapobjects(uint16_t a, uint16_t b);
};

#endif
