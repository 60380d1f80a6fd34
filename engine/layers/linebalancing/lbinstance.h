#ifndef KV_ENGINE_LAYERS_LINEBALANCING_LBINSTANCE_H
#define KV_ENGINE_LAYERS_LINEBALANCING_LBINSTANCE_H

#include <cstdint>

#include "engine/layers/binpacking/bpinstance.h"

class bpfilereader;

/// The line-balancing instance: the bin-packing objects are operations
/// (sizes are times, the capacity is the cycle time) with precedences and
/// preferences. Its file is the bin-packing file followed by
///
///     @k          for every operation in turn: k predecessors,
///     p1 ... pk   one operation number a line (0-based)
///     @@          end of the precedences (the operations after an early
///                 "@@" have none)
///     @A m        optional: m associative preferences, each a line
///     @c o w name   "@" members, principal operation, weight, name,
///     x1 ... xc     then one member a line; "@D m" the dissociative ones
///     @@          end of the preferences
///
/// The reader empties and fills `predlist`, `succlist`, `assocprefs` and
/// `dissocprefs` (linetables.h) at every load; a count may be followed by
/// blanks. It refuses, with a message on the log channel, every
/// number outside the tables (operations, counts, names too long) and
/// precedences that form a cycle. Adds no fields to `bpinstance`;
/// overrides `create`, `destroy`, `readinstancefile` and
/// `prepareinstance` (the operations keep the file order).
class lbinstance : public bpinstance {
public:
  lbinstance();

  instance* create() override;
  void destroy() override;
  /// The instance file at `path`; `mode` non-zero asks the seed question
  /// (unless quiet). 1 read, 0 refused.
  int32_t readinstancefile(const char* path, int32_t quiet, population* pop, int32_t mode) override;
  /// The grouping preparation with the object-order array the identity.
  void prepareinstance(population* pop, int32_t mode) override;

private:
  /// The precedence blocks; false when they are inconsistent (the reader
  /// goes on). `refused` is set when a number is out of range: then the
  /// whole file is refused.
  bool readprecedences(bpfilereader& reader, bool& atend, bool& refused);
  /// The preference blocks, like `readprecedences`.
  bool readpreferences(bpfilereader& reader, bool& refused);
};

/// Whether `predlist` over operations 0 to count - 1 is free of cycles;
/// `member` receives an operation on a cycle when it is not.
bool precedencesacyclic(uint32_t count, uint32_t& member);

#endif
