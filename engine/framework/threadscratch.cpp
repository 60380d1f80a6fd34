// The engine's list of per-thread scratch.
#include "engine/framework/threadscratch.h"

#include <mutex>
#include <utility>
#include <vector>

std::atomic<uint64_t> threadscratchround{1};

namespace {

// Every thread's scratch objects with the function that frees each. The
// list frees what is left when the library is unloaded.
class scratchlist {
public:
  constexpr scratchlist() = default;
  scratchlist(const scratchlist&) = delete;
  scratchlist& operator=(const scratchlist&) = delete;
  ~scratchlist() { release(); }

  void keep(void* object, void (*destroy)(void*))
  {
    std::lock_guard hold(lock_);
    kept_.emplace_back(object, destroy);
  }

  void release()
  {
    std::vector<std::pair<void*, void (*)(void*)>> kept;
    {
      std::lock_guard hold(lock_);
      kept.swap(kept_);
    }
    for (auto& [object, destroy] : kept)
      destroy(object);
  }

private:
  std::mutex lock_;
  std::vector<std::pair<void*, void (*)(void*)>> kept_;
};

constinit scratchlist scratch;

} // namespace

void keepthreadscratch(void* object, void (*destroy)(void*)) { scratch.keep(object, destroy); }

void freethreadscratch()
{
  // The round first: a slot that sees the new round no longer reaches what
  // is freed.
  threadscratchround.fetch_add(1, std::memory_order_release);
  scratch.release();
}
