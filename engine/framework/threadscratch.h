#ifndef KV_ENGINE_FRAMEWORK_THREADSCRATCH_H
#define KV_ENGINE_FRAMEWORK_THREADSCRATCH_H

#include <atomic>
#include <cstdint>
#include <memory>

/// The round of the per-thread scratch: raised by every `freethreadscratch`,
/// so that a thread finds the storage it kept from before gone.
extern std::atomic<uint64_t> threadscratchround;

/// Puts `object` into the engine's list of per-thread scratch, which
/// `destroy` frees at the next `freethreadscratch` (or when the library is
/// unloaded).
void keepthreadscratch(void* object, void (*destroy)(void*));

/// Frees the scratch of every thread. Thread: any, while no engine work
/// runs on any thread (the engine's clean-up, after the workers have
/// ended).
void freethreadscratch();

/// A scratch object of type T for each thread that asks for one, kept until
/// the engine's clean-up. Declared `thread_local constinit`, it holds a
/// pointer and a round only, so a thread that uses it registers no
/// destructor for its exit: a `thread_local` object with a destructor ties
/// the library to the thread, and `dlclose` would then leave the library
/// loaded, old globals and all, while the thread lives on (a host's main
/// thread, a thread of the Java VM).
template <typename T>
class threadscratch {
public:
  constexpr threadscratch() = default;

  /// The calling thread's object; a new, value-initialised one on the
  /// thread's first call since the last clean-up.
  T& get()
  {
    const uint64_t round = threadscratchround.load(std::memory_order_acquire);
    if (object_ == nullptr || round_ != round) {
      auto made = std::make_unique<T>();
      keepthreadscratch(made.get(), [](void* object) { delete static_cast<T*>(object); });
      object_ = made.release();
      round_ = round;
    }
    return *object_;
  }

private:
  T* object_ = nullptr;
  uint64_t round_ = 0;
};

#endif
