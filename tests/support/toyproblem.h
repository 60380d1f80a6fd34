#ifndef KV_TESTS_SUPPORT_TOYPROBLEM_H
#define KV_TESTS_SUPPORT_TOYPROBLEM_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/framework/groupinfo.h"
#include "engine/framework/groupinstance.h"
#include "engine/framework/groupoide.h"

class FITTYPE;
struct grpthdatatype;

/// A small grouping problem for the framework's tests: objects with integer
/// sizes, groups with one capacity (a bin-packing toy).
class toyinstance : public groupinstance {
public:
  std::vector<uint32_t> sizes; ///< size of every object; NBROBJ follows it
  uint32_t capacity = 0;       ///< room of every group
  uint32_t limit = 0;          ///< answer of `grouplimit`
  uint32_t estimate = 0;       ///< answer of `groupestimate`
  bool injectable = true;      ///< answer of every group's `injectable`

  toyinstance() { objsize = sizeof(toyinstance); }
  instance* create() override { return new toyinstance; }
  void destroy() override { delete this; }
  uint32_t groupestimate() override { return estimate; }
  uint32_t grouplimit() override { return limit; }
};

/// The information of one toy group: its fill, kept up by `putobject` and
/// `clearinfo` (as a bin-packing layer does), and the capacity test.
class toyinfo : public groupinfo {
public:
  uint32_t fill = 0;

  toyinfo() { objsize = sizeof(toyinfo); }
  groupinfo* create() override { return new toyinfo; }
  void destroy() override { delete this; }
  void assign(groupinfo* other) override;
  void putobject(uint16_t object, groupcontents* from) override;
  void clearinfo() override { fill = 0; }
  bool canput(uint16_t object) override;
  bool injectable() override;

private:
  const toyinstance& problem() const;
};

/// A toy solution; its score (a `Dfitness`) is the mean squared fullness of
/// its groups, less 1 for every unassigned object.
class toyindi : public groupoide {
public:
  toyindi() { objsize = sizeof(toyindi); }
  individual* create() override { return new toyindi; }
  void destroy() override { delete this; }
  FITTYPE* evaluate() override;
};

struct indidestroy {
  void operator()(individual* x) const { x->destroy(); }
};
using toyptr = std::unique_ptr<toyindi, indidestroy>;

/// Sets up the toy problem for one test: the fitness template (a `Dfitness`,
/// the previous one is put back at the end), the group-information template
/// (owned by the instance), the prepared instance, and the master's work
/// record made by the instance, which is also the calling thread's
/// `currentthreaddata` while the problem lives.
class toyproblem {
public:
  /// `own`, when given, is the instance to use (of a test's own class).
  toyproblem(std::vector<uint32_t> sizes, uint32_t capacity, uint32_t limit = 0, uint32_t estimate = 0,
             toyinstance* own = nullptr);
  ~toyproblem();
  toyproblem(const toyproblem&) = delete;
  toyproblem& operator=(const toyproblem&) = delete;

  /// A new individual prepared for the instance and bound to `record` as
  /// thread 0, all objects unassigned.
  toyptr make();
  /// Prepares x (of any toy class) for the instance and binds it to
  /// `record` as thread 0.
  void adopt(groupoide& x);
  /// A work record of the instance with its arrays (for other threads).
  grpthdatatype* newrecord(int32_t threadnbr);
  void freerecord(grpthdatatype* record);

  toyinstance* inst;
  grpthdatatype* record;

private:
  FITTYPE* previousfit_;
  FITTYPE* fit_;
  threaddatatype* previousrecord_;
};

/// Puts the given groups, in order, into x (everything else unassigned),
/// opening each group at position k.
void buildgrouping(groupoide& x, const std::vector<std::vector<uint16_t>>& groups);
/// The groups of x in group order, each in its stretch order.
std::vector<std::vector<uint16_t>> groupsof(const groupoide& x);
/// The unassigned objects in their order in the phantom stretch.
std::vector<uint16_t> unassignedof(const groupoide& x);
/// The partition of x: every group sorted, the groups sorted.
std::vector<std::vector<uint16_t>> partitionof(const groupoide& x);

/// Checks every invariant of x's grouping; empty when all hold, else a
/// description of the first one broken.
std::string checkgrouping(const groupoide& x);

#endif
