#ifndef KV_ENGINE_PRODUCT_OPLISTS_H
#define KV_ENGINE_PRODUCT_OPLISTS_H

#include <cstdint>
#include <span>
#include <vector>

#include "engine/linefile/precedence.h"

/// Mappings between line-file operations (rows of `orgfile`) and solver
/// operations (`mplbdata`), and walks over the precedence lists, used by
/// the run set-up and the station timing.

/// The solver operation whose first line-file operation is each of `rows`.
/// @return the count written, or 0 as soon as a row is the first of no
/// solver operation (or `output` is too short).
uint32_t resolveoplist(std::span<uint16_t> output, std::span<const uint16_t> rows);

/// The line-file operations of each of `ops`: its own row without a link,
/// else every row of its link in row order (`linkrows`, set up by the run
/// set-up).
/// @return the count written, or 0 as soon as an operation is not below N
/// (or `output` is too short).
uint32_t expandops(std::span<uint16_t> output, std::span<const uint16_t> ops);

/// Every operation reachable from `op` through `lists` (breadth first,
/// each once, `op` itself only when it lies on a cycle), for the first
/// `n` operations; `marks` is work space of n bytes.
/// @return the count written into `output` (room for n).
uint32_t reachclosure(std::span<const precedence> lists, uint32_t n, uint16_t op, std::span<uint16_t> output,
                      std::vector<uint8_t>& marks);

/// The station distances from an operation through one direction of the
/// precedences: for every operation reachable through `lists`, the
/// longest chain of steps from the operation to it, counted from 1, where
/// a step from x to its list entry a adds 1 unless x and a may share a
/// station (their attribute masks, and-ed, meet the kind and group masks,
/// `attributesmeet`) and a is not x's drift neighbour. Saturates at 255.
///
/// The operations are visited in a topological order of the lists, so
/// every distance costs one pass over the edges reachable from the
/// operation (no path enumeration).
class stationdistance {
public:
  /// Over the first n operations; `neighbours` holds each operation's
  /// drift neighbour in the lists' direction (`tavunone` none).
  stationdistance(std::span<const precedence> lists, const uint16_t* neighbours, uint32_t n);
  /// False when the lists form a cycle (no distance can be given).
  bool ordered() const { return ordered_; }
  /// Raises row[a] to the distance from `op` of every operation a it
  /// reaches (entries already larger stay).
  void operator()(uint16_t op, uint8_t* row);

private:
  std::span<const precedence> lists_;
  const uint16_t* neighbours_;
  std::vector<uint16_t> order_;    ///< topological order
  std::vector<uint32_t> position_; ///< of each operation in `order_`
  std::vector<uint8_t> depth_;     ///< work: distance from the current operation, 0 unreached
  bool ordered_ = false;
};

#endif
