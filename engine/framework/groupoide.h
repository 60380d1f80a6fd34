#ifndef KV_ENGINE_FRAMEWORK_GROUPOIDE_H
#define KV_ENGINE_FRAMEWORK_GROUPOIDE_H

#include <cstdint>
#include <cstdio>
#include <typeinfo>

#include "engine/framework/groups.h"
#include "engine/framework/individual.h"

class groupinfo;

/// A solution of the grouping genetic algorithm: a partition of the
/// instance's n objects into at most G groups (groups.h describes the
/// representation). It supplies the group-level operators: crossover by
/// group injection, mutation by emptying a random group and reinserting its
/// objects, inversion of the group order, random reinsertion of unassigned
/// objects, and the genotype hash, code and comparison that refuse
/// duplicates. Problem layers derive from it and decide through the group
/// information objects and the hooks appended below which object may go
/// into which group.
///
/// Genotype code (`encodegenotype`): n + 1 words, k, then the group number of
/// every object in object order.
///
/// Threads: an individual is changed only by the thread it is bound to, with
/// the work arrays of that thread's record (`bindthreaddata`). The genotype
/// hash and the comparisons may run on another thread (the duplicate test of
/// a job compares members bound elsewhere): they take their scratch arrays
/// from the calling thread's record (`currentthreaddata`, threaddata.h), or
/// from a buffer of their own when the calling thread has none.
class groupoide : public individual {
public:
  // Work arrays of the thread that holds the individual (from its record).
  groupcontents* entrybuffer1 = nullptr; ///< one list entry
  groupcontents* entrybuffer2 = nullptr;
  uint8_t* marks1 = nullptr;             ///< object marks, n + 1 bytes each
  uint8_t* marks2 = nullptr;
  uint8_t* marks3 = nullptr;
  uint16_t* candidates = nullptr;        ///< candidate lists, n + 1 words each
  uint16_t* objectbuffer = nullptr;      ///< object buffers
  uint16_t* groupmap = nullptr;          ///< group maps
  uint16_t* sortbuffer = nullptr;        ///< sorted objects

  uint16_t* objects = nullptr;     ///< all objects, group stretch after group stretch
  uint16_t* positions = nullptr;   ///< index of each object inside its group's stretch, plus its group's base
  uint16_t G = 0;                  ///< group capacity; group G is the phantom group
  uint16_t parentgroups = 0;       ///< set by `inject` on the child: the receiving parent's k
  uint16_t keptwhole = 0;          ///< set by `inject` on the child: donor groups kept unchanged
  uint16_t* grouporder = nullptr;  ///< for layers that order their groups separately
  uint8_t grouporderflag = 0;      ///< `prepare` makes `grouporder` (n words) when set
  uint8_t wholedonor = 0;
  uint16_t sectionmode = 0;
  uint16_t n = 0;                  ///< objects; 0 while the individual is not prepared
  uint16_t k = 0;                  ///< groups in use (positions 0 to k-1)
  group* groups = nullptr;         ///< G + 1 records, by group number
  groupcontents* grouplist = nullptr; ///< G + 1 entries, by position in the group order
  uint16_t* groupof = nullptr;     ///< group of each object (G = unassigned)
  uint16_t resetting = 0;          ///< 1 while `unassignall` runs

  groupoide();
  ~groupoide() override;

  /// The phantom group's record.
  group& phantom() const { return groups[G]; }
  /// The group at `position` of the group order.
  group& groupat(uint16_t position) const { return groups[grouplist[position].number]; }
  /// Index of object o inside its group's stretch.
  uint16_t positionof(uint16_t o) const { return static_cast<uint16_t>(positions[o] - groups[groupof[o]].positionbase); }

  // The whole grouping (groups.cpp).

  /// Every object unassigned in number order, every record and entry at its
  /// own number, k = 0; every info gets `clearinfo`.
  void unassignall();
  /// Reverses positions a to b of the group order (circularly from a over
  /// the end to b when b is before a). 8 when a or b is not below k, 0 when
  /// a = b, else 1.
  uint8_t reversegroups(uint16_t a, uint16_t b);
  /// array[o] = position of o's group; the unassigned objects get k, k+1,
  /// ... in their order in the phantom stretch.
  void objectgroupmap(uint16_t* array) const;
  /// Numbers the groups 0, 1, ... in the order in which objects 0, 1, ...
  /// meet them (the phantom group counts as a group) and sets array[o] to
  /// the number of o's group. Returns n.
  uint16_t groupnumbering(uint16_t* array) const;
  /// Writes the grouping to the log.
  void listgroups() const;

  // Grouping operations of the individual (groupoide.cpp).

  /// A group that accepts `object` (shuffled candidates, first `canput`),
  /// else the next group to open, else `nogroup`.
  uint16_t findgroup(uint16_t object);
  /// Puts `count` objects as one group at `position` of the order; `info`,
  /// when given, is the donor group's information, copied into the group.
  /// Returns the group number used, `nogroup` when no group could take them.
  uint16_t injectgroup(uint16_t position, uint16_t count, const uint16_t* list, groupinfo* info);

  // Overrides of individual, in slot order.

  individual* create() override;
  void destroy() override;
  void copyindi(individual* source) override;
  bool samegenotype(individual* other) override;
  bool samegenotypecode(const uint16_t* code) override;
  void clearindi() override;
  void reinsert() override;
  void crossover(individual* second, individual* child1, individual* child2) override;
  void mutate() override;
  void invert() override;
  uint32_t genotypehash() override;
  bool encodegenotype(uint16_t* code) override;
  void printsummary(int32_t highlight) override;
  void printpopline(int32_t rank) override;
  void printgroups() override;
  void showstatus(int32_t status) override;
  void fprintgenotype(std::FILE* file) override;
  bool prepare(instance* inst) override;
  void bindthreaddata(threaddatatype* record) override;
  void sharethreaddata(individual* other) override;
  /// `tradegrouping` for a receiver of this class itself.
  bool exchangeindi(individual* other) override;

  // Operations appended by the grouping individual, in slot order.

  /// Called on the child before one group is injected.
  virtual void beforeinjectgroup(const uint16_t* list, uint16_t count, groupinfo* info);
  virtual void copyforchild(groupoide* source);
  virtual bool updategrouporder();
  /// A random group in use (one draw), `nogroup` when k = 0.
  virtual uint16_t randomgroup();
  virtual bool mayleavegroup(uint16_t object);
  virtual void beforefindgroup(uint16_t object);
  virtual void injectnotify(groupoide* child);
  virtual void injectsection(uint16_t first, uint16_t last);
  /// Group injection, receiver = donor: the child becomes the receiving
  /// parent with the donor's groups at positions first to last (circular)
  /// injected at `position`.
  virtual void inject(groupoide* receiving, groupoide* child, uint16_t first, uint16_t last,
                      uint16_t position);
  /// `inject`, then the population's duplicate test on the child. True.
  virtual bool tryinject(groupoide* receiving, groupoide* child, uint16_t first, uint16_t last,
                         uint16_t position, bool force);
  virtual void repairchild();
  virtual void afterinject(groupoide* donor, groupoide* receiving);
  /// Empties groups for a mutation; the base empties one random group and
  /// answers 1.
  virtual int32_t emptyrandomgroups();
  virtual void mutationreinsert();
  virtual void mutategroups();
  virtual void mutateobjects();

  /// The exchange of `exchangeindi` for a class that adds no data of its
  /// own to the copy: the receiver's class must be `whole` and `other`'s
  /// the same, with the same object count and group capacity, both
  /// prepared. Then the base data, the object arrays, the group records and
  /// the group list (with their information objects) change hands, and the
  /// records and entries are re-pointed at their new owner. False, and
  /// nothing changed, otherwise.
  bool tradegrouping(individual* other, const std::type_info& whole);

  // Link upkeep of the group list (groups.cpp).

  /// Re-points the records and information objects of the entries at list
  /// positions [from, to) at those entries and copies the records' offsets
  /// into them.
  void relink(uint32_t from, uint32_t to);
  /// Sets a group's offset in its record and its entry.
  void setfirst(group& g, uint16_t first);

private:
  bool allocategrouping(uint16_t objectcount, uint16_t capacity);
  void freegrouping();
  uint32_t grouphash(groupcontents& entry, uint16_t* buffer);
};

#endif
