#ifndef KV_ENGINE_FRAMEWORK_FRONTSHUFFLE_H
#define KV_ENGINE_FRAMEWORK_FRONTSHUFFLE_H

#include <cstdint>
#include <utility>

#include "engine/framework/randomstate.h"

/// A random permutation from the front, made only as far as it is read.
///
/// The full shuffle takes, for place i = 0 .. count-2 in turn, the element
/// at i + (a draw below count - i). A place is final once its own step is
/// taken, so a reader of the first places needs only their steps. The
/// draws of the steps come from a copy of the caller's state; the caller's
/// state moves at once past all count-1 of them, so that whatever it draws
/// next is what it would draw after the full shuffle. The places read are
/// those the full shuffle gives, in any order of reading.
///
/// The list must stay untouched by others while the shuffle reads it.
template <typename T>
class frontshuffle {
public:
  frontshuffle(T* list, uint32_t count, uint32_t& state) : list_(list), count_(count), stream_(state)
  {
    randskip(state, count > 0 ? count - 1 : 0);
  }

  /// The element at place `i` (below the count) of the shuffled list.
  T operator[](uint32_t i)
  {
    for (; settled_ <= i && settled_ + 1 < count_; ++settled_) {
      const uint32_t j = settled_ + randbelow(stream_, count_ - settled_);
      std::swap(list_[settled_], list_[j]);
    }
    return list_[i];
  }

private:
  T* list_;
  uint32_t count_;
  uint32_t stream_;
  uint32_t settled_ = 0; // places before it are final
};

#endif
