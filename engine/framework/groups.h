#ifndef KV_ENGINE_FRAMEWORK_GROUPS_H
#define KV_ENGINE_FRAMEWORK_GROUPS_H

#include <cstdint>

class groupinfo;
class groupoide;
struct group;

/// The grouping of a `groupoide` (objects 0 to n-1 in groups 0 to G-1, group
/// G the phantom group of the unassigned objects) lives in three arrays of
/// the individual:
///
///     objects    all object numbers, the stretch of the group at position 0
///                of the group order, then position 1, ..., position k-1,
///                then the phantom group's stretch at the end
///     positions  positions[o]: index of o inside its group's stretch, plus
///                its group's `positionbase` (modulo 2^16; `positionof` gives
///                the index)
///     groupof    groupof[o]: o's group number (G = unassigned)
///
/// plus G + 1 group records (`group`, indexed by group number) and G + 1
/// list entries (`groupcontents`, indexed by position in the group order:
/// 0 to k-1 the groups in use, then the empty groups, the phantom group's
/// entry last). Records and entries refer to each other by index, and a
/// stretch is an offset into the object array, so a copy of an individual
/// is a copy of arrays; only the entries' information objects are copied
/// through `assign`.
///
/// Moving an object or a group rotates the object array between the two
/// places in place (no allocation) and updates the offsets of the groups in
/// between.

/// Offset of the stretch of an empty real group.
inline constexpr uint16_t nofirst = 0xFFFF;
/// Answer of the group searches when no group qualifies.
inline constexpr uint16_t nogroup = 0xFFFF;

/// Flags answered by `insertobject` and `moveobject` (the first three) and by
/// `movegroup` and `reversegroups` (`notinorder`).
enum groupflags : uint8_t {
  fromunassigned = 1, ///< the object came from the unassigned pool
  groupclosed = 2,    ///< the group it left became empty and left the group order
  groupopened = 4,    ///< the receiving group was empty and has been opened
  notinorder = 8,     ///< a position is not below k (or the group is not in use)
};

/// A comparison of two object numbers for `sortobjects`: negative when `a`
/// goes first, positive when `b` does.
using objectcomparison = int (*)(uint16_t a, uint16_t b);
/// The framework's comparison: ascending object numbers (never "equal" for
/// two different objects).
int ascendingobjects(uint16_t a, uint16_t b);

/// One entry of the group list: the group at one position of the group order.
struct groupcontents {
  uint16_t first = nofirst;   ///< the same offset as its record's first
  uint16_t number = 0;        ///< the group at this position (its record: owner->groups[number])
  groupinfo* info = nullptr;  ///< the group's information (owned; its back pointer is this entry)
  uint32_t hash = 0;          ///< cached hash of the group's objects; 0 = not computed
  groupoide* owner = nullptr; ///< the individual (set when the list is made, never copied)

  group& record() const;
};

/// The record of one group number.
struct group {
  groupoide* owner = nullptr; ///< the individual (set when the records are made, never copied)
  uint16_t entry = 0;         ///< position of its list entry in the group order
  uint16_t count = 0;         ///< objects in the group
  uint16_t number = 0;        ///< its own number (index among the records)
  uint16_t first = nofirst;   ///< offset of its stretch; `nofirst` while a real group is empty
  /// Added to the indices of its objects in `positions`: an object that
  /// leaves near the front of a long stretch raises it by one and renumbers
  /// the few objects before its place instead of all those behind it.
  uint16_t positionbase = 0;
  uint8_t injected = 0;       ///< put in by a group injection
  uint8_t changed = 0;        ///< an object left the group

  groupcontents& contents() const;
  groupinfo* info() const;

  /// Moves `object`, from wherever it is, to the end of this group's
  /// stretch: `beforeput` on this group's info, the move, then `putobject`
  /// (with the list entry of the group it came from). Logs "Creating
  /// suboptimal group" (and the move itself "RawCreating suboptimal group")
  /// when this group is empty and not the next to open; it is opened at
  /// position k anyway. Answers `groupflags`; 0 also when the object was
  /// already here.
  uint8_t insertobject(uint16_t object);
  /// The same move without `putobject` (used by group injection, which sets
  /// the information wholesale).
  uint8_t moveobject(uint16_t object);
  /// Gives all objects back to the unassigned pool: `clearinfo`, the group
  /// leaves the group order, its objects join the front of the phantom
  /// group's stretch in their order. Nothing for the phantom or an empty group.
  void emptygroup();
  /// Moves the group to `position` of the group order with its objects;
  /// the groups in between shift by one place. 8 (`notinorder`) when the
  /// position is not below k or the group is not in use, 0 when it is there
  /// already, 1 when moved.
  uint8_t movegroup(uint16_t position);
  /// Position in the group order.
  uint16_t groupposition() const { return entry; }
  /// Sorts the group's stretch with `compare` and renumbers the positions.
  void sortobjects(objectcomparison compare);

private:
  uint8_t move(uint16_t object, bool insert);
};

#endif
