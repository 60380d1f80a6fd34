#ifndef KV_ENGINE_FRAMEWORK_GENERALSYNC_H
#define KV_ENGINE_FRAMEWORK_GENERALSYNC_H

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

class individual;
class population;

/// A lock with a nesting count. While a thread holds it, the thread does not
/// park at hold points (a suspended thread never sits on a lock).
class GeneralSync {
public:
  GeneralSync() = default;
  virtual ~GeneralSync() = default;
  GeneralSync(const GeneralSync&) = delete;
  GeneralSync& operator=(const GeneralSync&) = delete;

  void enter();
  void leave();
  /// Whether the calling thread holds the lock.
  bool heldbyme() const;
  uint32_t nesting() const { return nesting_.load(std::memory_order_relaxed); }

private:
  std::recursive_mutex mutex_;
  std::atomic<uint32_t> nesting_{0};
  std::atomic<std::thread::id> owner_{};
};

/// Guards copies into and out of one individual, and comparisons with it.
class qngaindilock : public GeneralSync {
public:
  explicit qngaindilock(individual* guarded) : guarded(guarded) {}
  individual* guarded;
};

/// Guards the population's table of evaluated genotypes.
class qngatracelock : public GeneralSync {
public:
  explicit qngatracelock(population* guarded) : guarded(guarded) {}
  population* guarded;
};

/// The guarded individual copies x.
void syncput(qngaindilock* lock, individual* x);
/// x copies the guarded individual.
void syncget(qngaindilock* lock, individual* x);
/// The guarded individual's `samegenotype`(x).
bool syncsame(qngaindilock* lock, individual* x);
/// Moves trace entry `entry` to the front of the population's LRU list.
void synctouch(qngatracelock* lock, uint16_t entry);

/// Holds a `GeneralSync` for one scope.
class syncscope {
public:
  explicit syncscope(GeneralSync* lock) : lock_(lock) { lock_->enter(); }
  ~syncscope() { lock_->leave(); }
  syncscope(const syncscope&) = delete;
  syncscope& operator=(const syncscope&) = delete;

private:
  GeneralSync* lock_;
};

#endif
