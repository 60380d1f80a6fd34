#ifndef KV_ENGINE_FRAMEWORK_GROUPINFO_H
#define KV_ENGINE_FRAMEWORK_GROUPINFO_H

#include <cstdint>

struct groupcontents;

/// The information object of one group: it decides what the group accepts
/// and keeps the group's derived data (a fill, a time, ...). Every group
/// list entry owns one, made by `create` of the group-information template
/// (`infotemplate`). The problem layers derive their own information.
class groupinfo {
public:
  uint16_t objsize;                 ///< size of the receiver's class
  groupcontents* entry = nullptr;   ///< the list entry that owns this object

  groupinfo();
  virtual ~groupinfo() = default;

  /// A fresh object of the receiver's class.
  virtual groupinfo* create();
  virtual void destroy();
  /// Copies the other information (of the receiver's class) into the
  /// receiver, keeping the receiver's own back pointer. Every layer copies
  /// its own fields and then calls its base.
  virtual void assign(groupinfo* other);
  /// Called just before `object` is moved into the group.
  virtual void beforeput(uint16_t object);
  /// Called after `object` joined the group; `from` is the list entry of the
  /// group it came from.
  virtual void putobject(uint16_t object, groupcontents* from);
  /// Called when the group is emptied or reset.
  virtual void clearinfo();
  /// Whether `object` may be put into the group.
  virtual bool canput(uint16_t object);
  /// Whether a group injection may copy the group.
  virtual bool injectable();
};

#endif
