#ifndef KV_ENGINE_FRAMEWORK_TRACETOUCHES_H
#define KV_ENGINE_FRAMEWORK_TRACETOUCHES_H

#include <cstdint>
#include <vector>

/// The moves to the front of the trace's LRU list that jobs on worker
/// threads ask for. Each thread notes its own, with the job it runs; the
/// master makes them after the dispatch, in job order (and within a job in
/// the order asked), so the LRU list, and with it the entry the trace
/// gives up next, does not depend on which job finished first.
class tracetouches {
public:
  /// Room for threads 0 (the master) to `workers`.
  explicit tracetouches(uint32_t workers);

  /// The job thread `thread` runs from now on.
  void beginjob(int32_t thread, uint16_t job);
  /// Notes a move of `entry` for the job thread `thread` runs; false when
  /// the thread number is out of range (nothing noted).
  bool note(int32_t thread, uint16_t entry);
  /// Every noted move, in job order, handed to `touch`; the notes are
  /// cleared.
  template <typename F>
  void drain(F&& touch)
  {
    gather();
    for (uint32_t move : merged_)
      touch(static_cast<uint16_t>(move & 0xFFFF));
    merged_.clear();
  }

private:
  void gather();

  struct alignas(64) threadnotes {
    std::vector<uint32_t> moves; ///< job << 16 | entry, in the order noted
    uint32_t job = 0;
  };
  std::vector<threadnotes> threads_;
  std::vector<uint32_t> merged_;
};

#endif
