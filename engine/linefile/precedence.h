#ifndef KV_ENGINE_LINEFILE_PRECEDENCE_H
#define KV_ENGINE_LINEFILE_PRECEDENCE_H

#include <cstdint>

/// A short list of 16-bit operation numbers: the predecessors or
/// successors of an operation, the operations of a preference, the
/// neighbours of a bill-of-material node.
///
/// The list has no capacity field: whoever fills it reserves enough room
/// first (`reserve`) and then appends at most that many numbers; `append`,
/// `addunique` and `setlist` do not check the room.
///
/// Memory: the list owns its numbers.
class precedence {
public:
  uint16_t count = 0;          ///< numbers in the list
  uint16_t* numbers = nullptr; ///< the numbers; null until room is reserved

  precedence() = default;
  ~precedence();
  precedence(const precedence&) = delete;
  precedence& operator=(const precedence&) = delete;
  precedence(precedence&& other) noexcept;
  precedence& operator=(precedence&& other) noexcept;

  /// Empties the list and makes room for n numbers, at least one.
  /// @return false when memory runs out; the list then has no numbers.
  bool reserve(uint16_t n);
  /// Stores the number at position `count`; no room check.
  void append(uint16_t number);
  /// @return true when the number is already listed (nothing changes);
  /// else appends it (no room check) and answers false.
  bool addunique(uint16_t number);
  /// Sets the count and copies that many numbers into the reserved room.
  void setlist(uint16_t n, const uint16_t* source);
  /// Frees the numbers; count 0.
  void clearlist();
};

/// An association or dissociation preference between operations.
class preference {
public:
  char name[32] = {}; ///< NUL-terminated
  float weight = 0.0f;
  int16_t number = -1;
  precedence operations; ///< the operations the preference binds
};

/// Comparison of two operation numbers in the form `qsort` takes: 1 when a
/// is greater than b, else -1, equal numbers included. Because equal
/// numbers do not answer 0 it is no valid ordering for a sort that relies
/// on one; the engine's own sorts compare with <.
int compareopnumbers(const void* a, const void* b);

#endif
