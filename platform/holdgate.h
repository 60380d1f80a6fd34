#ifndef KV_PLATFORM_HOLDGATE_H
#define KV_PLATFORM_HOLDGATE_H

#include <condition_variable>
#include <mutex>

namespace kvp {

/// Cooperative suspension of one thread with the nested counts of the
/// system's thread calls: every `suspend` adds one, every `resume` takes one
/// off (a resume at count 0 does nothing), and the thread runs on only at
/// count 0. The thread is never stopped from outside: it parks itself at its
/// hold points (`holdpoint`), so it is never held in the middle of a copy,
/// with a lock taken or a channel open.
class HoldGate {
public:
  HoldGate() = default;
  HoldGate(const HoldGate&) = delete;
  HoldGate& operator=(const HoldGate&) = delete;

  /// Adds one suspension; returns the count before the call.
  unsigned suspend();
  /// Takes one suspension off (nothing at 0); returns the count before the call.
  unsigned resume();
  unsigned count() const;
  /// Blocks the calling thread while the count is above 0.
  void pass();

private:
  mutable std::mutex m_;
  std::condition_variable cv_;
  unsigned count_ = 0;
};

/// Makes `gate` the hold gate of the calling thread (null: the thread has none).
void setthreadgate(HoldGate* gate);
/// The hold gate of the calling thread, or null.
HoldGate* threadgate();

/// A hold point: parks the calling thread while its gate is held. Inside a
/// `HoldBlock` it passes at once; the thread parks at its next hold point.
void holdpoint();

/// Marks the calling thread as holding a lock or a channel: hold points do
/// not park it until the matching `leaveholdblock`. Calls nest.
void enterholdblock();
void leaveholdblock();

/// `enterholdblock` and `leaveholdblock` for one scope.
class HoldBlock {
public:
  HoldBlock();
  ~HoldBlock();
  HoldBlock(const HoldBlock&) = delete;
  HoldBlock& operator=(const HoldBlock&) = delete;
};

} // namespace kvp

#endif
