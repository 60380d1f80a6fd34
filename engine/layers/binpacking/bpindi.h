#ifndef KV_ENGINE_LAYERS_BINPACKING_BPINDI_H
#define KV_ENGINE_LAYERS_BINPACKING_BPINDI_H

#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/framework/groupoide.h"

class bpinfo;

/// A bin-packing solution: a grouping whose groups are bins of capacity
/// `binsize`. Its score (a `Dfitness`) is the mean over the bins in use of
/// (fill / capacity) squared, so fuller bins score higher and fewer bins
/// follow.
///
/// Overrides of `individual` and `groupoide`, in slot order: `create`,
/// `destroy`, `evaluate`, `copyindi`, `reinsert`, `initialize`,
/// `stopcondition`, `strongmutate`, `workwrite`, `printsummary`,
/// `printpopline`, `printgroups`, `graphdisp`, `showstatus`,
/// `savesolution`, `benchmarkreached`, `exchangeindi`, `copyforchild`, `repairchild`,
/// `emptyrandomgroups`, `mutationreinsert`, `mutateobjects`; appended:
/// `counttriplets`, `Localimprovement`, `sortworkstations`, `cyclefree`.
///
/// Heuristics: `ffdreinsert` (first fit by decreasing size) builds member 0
/// and refills after a mutation; `pairreinsert` (random pairs, the larger
/// first) refills after a strong mutation.
class bpindi : public groupoide {
public:
  uint8_t localsearch = 1; ///< 1 here, 0 in the line-balancing layer; read by nothing that runs

  /// Sets the graphic flag: a new best asks the host to redraw.
  bpindi();

  individual* create() override;
  void destroy() override;
  /// Mean over the groups in use of (fill / `binsize`)^2; 0 without groups.
  FITTYPE* evaluate() override;
  void copyindi(individual* source) override;
  /// Every unassigned object, drawn at random, into a group of `findgroup`.
  void reinsert() override;
  /// Member 0: first fit decreasing (and its figures in the log and the
  /// instance's name); any other member: `reinsert`. True.
  bool initialize(int32_t member) override;
  /// True when the groups in use are at most `minbins`.
  bool stopcondition() override;
  /// Empties half the groups at random, then `pairreinsert`.
  void strongmutate() override;
  void workwrite(const char* text) override;
  void printsummary(int32_t highlight) override;
  void printpopline(int32_t rank) override;
  void printgroups() override;
  int32_t graphdisp(int32_t index, int32_t flag) override;
  void showstatus(int32_t status) override;
  /// The solution text: object count, capacity, stations with their
  /// objects (station numbers from `sortworkstations`). False when the
  /// stations cannot be ordered.
  bool savesolution(std::FILE* file) override;
  /// 0: groups <= `optimumbins`; 1: groups < `optimumbins`; else false.
  int32_t benchmarkreached(int32_t number) override;
  /// `tradegrouping` for a receiver of this class itself (it copies no data
  /// of its own).
  bool exchangeindi(individual* other) override;
  /// The grouping part only (groups, object arrays, infos).
  void copyforchild(groupoide* source) override;
  /// Empties the changed groups that were not injected, then refills by
  /// first fit decreasing.
  void repairchild() override;
  /// A random group filled above half the capacity (a bounded number of
  /// draws, then any random group), then up to two more; 1 to 3.
  int32_t emptyrandomgroups() override;
  /// `ffdreinsert`.
  void mutationreinsert() override;
  /// Empties the least-filled group and frees objects at random until a
  /// quarter are unassigned, then `pairreinsert`.
  void mutateobjects() override;

  // Appended operations, in slot order.

  /// Consecutive triplets of the file order whose three objects share a group.
  virtual uint32_t counttriplets();
  /// Not provided by this layer: ends the process (exit code 1). Every
  /// layer that improves its solutions overrides it; `flag` is theirs.
  virtual void Localimprovement(int32_t flag);
  /// Station numbers: `objectstation[o]` the station of object o,
  /// `stationgroup[s]` the group position of station s. Here station i is
  /// group position i. False when no order exists.
  virtual bool sortworkstations(std::vector<uint16_t>& objectstation, std::vector<uint16_t>& stationgroup);
  /// True: bins have no order to keep.
  virtual bool cyclefree();

  // Helpers of the layer.

  /// First fit decreasing for the unassigned objects.
  void ffdreinsert();
  /// Randomised large-first reinsertion of the unassigned objects.
  void pairreinsert();
  /// The information of the group at `position` of the group order.
  bpinfo* infoat(uint16_t position) const;

protected:
  /// Puts `object` into the first group in group order that accepts it,
  /// else into the first free group; the group used, after `beforefindgroup`.
  /// `lognonempty` logs a free group that still shows a fill.
  uint16_t placefirstfit(uint16_t object, bool lognonempty);
  /// The group of `findgroup` for a random placement; the process ends
  /// when there is none.
  uint16_t requiregroup(uint16_t object);
};

#endif
