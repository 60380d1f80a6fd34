#ifndef KV_ENGINE_LAYERS_LINEBALANCING_LBINDI_H
#define KV_ENGINE_LAYERS_LINEBALANCING_LBINDI_H

#include <cstdint>
#include <vector>

#include "engine/layers/binpacking/bpindi.h"

class precedence;
struct cyclescratch;

/// A line-balancing solution: the bins of `bpindi` are workstations, and
/// the stations of a solution must admit an order along the line in which
/// no operation comes before one of its predecessors (`predlist`,
/// `succlist`, linetables.h).
///
/// Nodes of the precedence test: every group in use (numbered by its
/// position, 0 to k - 1) and every unassigned operation alone (numbered
/// after the groups in the order of the unassigned pool). A grouping is
/// sound when its nodes admit an order (`cyclenodes` answers 0); `canput`
/// of `lbinfo` keeps it sound while operations are placed, `repairchild`
/// makes a crossover child sound again.
///
/// Overrides, in slot order: `create`, `destroy`, `evaluate` (that of
/// `bpindi`), `initialize`, `printsummary`, `printgroups` (that of
/// `bpindi`), `exchangeindi`, `mayleavegroup`, `beforefindgroup`, `repairchild`,
/// `cyclefree`, `sortworkstations` (stations in line order, so that the
/// solution text lists no successor's station before its predecessor's);
/// appended: `wsassign`.
///
/// Threads: the cycle test works in the scratch areas of the calling
/// thread (cyclescratch.h).
class lbindi : public bpindi {
public:
  uint8_t predlevelsvalid = 0; ///< the thread's `predlevels` hold the levels for the object being placed
  uint8_t succlevelsvalid = 0; ///< the same for `succlevels`

  lbindi();

  individual* create() override;
  void destroy() override;
  FITTYPE* evaluate() override;
  /// All operations unassigned, then the random placement; true.
  bool initialize(int32_t member) override;
  /// The score; bold when highlighted.
  void printsummary(int32_t highlight) override;
  void printgroups() override;
  /// `tradegrouping` for a receiver of this class itself (the levels it
  /// keeps are the calling thread's, not copied).
  bool exchangeindi(individual* other) override;
  /// False only when the operation's station holds both one of its
  /// predecessors and one of its successors.
  bool mayleavegroup(uint16_t object) override;
  /// Clears both levels-valid flags.
  void beforefindgroup(uint16_t object) override;
  /// Empties stations on or behind a cycle between stations (a random one
  /// at a time, until none is left or none can be found), then the
  /// bin-packing repair.
  void repairchild() override;
  /// True when `cyclenodes` leaves no node.
  bool cyclefree() override;
  /// The station numbers of `wsassign`; false when not every station gets one.
  bool sortworkstations(std::vector<uint16_t>& objectstation, std::vector<uint16_t>& stationgroup) override;

  // Appended operation.

  /// Numbers the groups in an order compatible with the precedences:
  /// `table[p]` the number of the group at position p (-1 unnumbered).
  /// Round r gives number r to the first unnumbered group whose operations
  /// have no predecessor in another unnumbered group; a round where none
  /// qualifies skips its number. True when every group got one.
  virtual bool wsassign(int32_t* table);

  // The group-level cycle test.

  /// Levels of the nodes reached from unassigned operation `object` along
  /// relation `relation` (`predlist` or `succlist`): level 1 for the nodes
  /// holding a direct neighbour, then one more for every further step; a
  /// node met again later keeps the later level. `levels` has one entry
  /// per node. An assigned object is an internal fault (the process ends).
  /// @return true when a cycle was met (the levels reached the object
  /// count); the cycle has then been logged.
  bool CheckCycles(const precedence* relation, uint16_t object, uint16_t* levels);
  /// One expansion step: every node not marked (the marks start as a copy
  /// of `marks`, or clear) that holds a neighbour along `relation` of an
  /// object of a listed node, other than the listed node itself, is marked
  /// and written to `output` once.
  /// @return the number of nodes written.
  uint16_t reachgroups(const uint16_t* list, uint16_t count, const precedence* relation, const uint16_t* nodeof,
                       const uint8_t* marks, uint16_t* output);
  /// Peels the nodes (groups in use and unassigned operations) that have
  /// no predecessor node left, pass after pass, until a pass removes
  /// nothing; `marks[node]` is 1 for every removed node.
  /// @return the number of nodes left: 0 when the nodes admit an order.
  uint16_t cyclenodes(uint8_t* marks);

  /// Empties stations on or behind a cycle between stations, a random one
  /// at a time, until none is left; with `spareinjected` stations that
  /// came from a group injection only when no other one is left.
  /// @return false after "Can't find cycle." when no station can be found
  /// (the cycle is among unassigned operations).
  bool emptycyclestations(bool spareinjected);

  /// The levels no longer describe the grouping.
  void invalidatelevels();
  /// The calling thread's scratch with the predecessor levels
  /// (`predecessors`) or successor levels of `object` computed for this
  /// individual's grouping.
  cyclescratch& levelsfor(uint16_t object, bool predecessors);

private:
  /// The objects of node `node` (for `nodeof` as `objectgroupmap` gives it).
  const uint16_t* nodeobjects(uint16_t node, uint16_t& count) const;
  void logcycle(uint16_t object, const uint16_t* levels, uint16_t nodes);
  /// Calls `visit` with the node of every neighbour along `relation` of an
  /// object of `node`, other than `node` itself (once per neighbour).
  template <typename F>
  void foreachedge(uint16_t node, const precedence* relation, const uint16_t* nodeof, F&& visit) const;
  /// The levels of `CheckCycles` from the first nodes, as the longest paths
  /// over the nodes they reach; false (levels cleared) when those nodes hold
  /// a cycle.
  bool longestlevels(const precedence* relation, const uint16_t* nodeof, const uint16_t* first, uint16_t count,
                     uint16_t* levels);
};

#endif
