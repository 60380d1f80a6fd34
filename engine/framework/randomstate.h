#ifndef KV_ENGINE_FRAMEWORK_RANDOMSTATE_H
#define KV_ENGINE_FRAMEWORK_RANDOMSTATE_H

#include <array>
#include <cstddef>
#include <cstdint>

/// The engine's random generator: a 32-bit state advanced by
/// x <- 22695477 x + 1 (mod 2^32); one draw takes two steps a, b, keeps b
/// and answers (a / 1023) XOR b. A draw in a range of n values is the
/// remainder of a draw divided by n.

inline constexpr int maxworkerthreads = 64;

/// The states of the threads, 0 the master and 1 to 64 the workers, each
/// 32 bits, indexed by thread number. Every state has a cache line of its
/// own: the threads write theirs at every draw, and states side by side
/// would pass one line from processor to processor at each of them.
class threadstates {
public:
  uint32_t& operator[](size_t thread) { return slots_[thread].state; }

private:
  struct alignas(64) slot {
    uint32_t state;
  };
  slot slots_[maxworkerthreads + 1];
};

extern threadstates threadseeds;

/// The master's own state, 57615761 when the library is loaded. Only the
/// master draws from it; every job carries a seed drawn from it.
extern uint32_t randseed;

inline constexpr uint32_t initialrandseed = 57615761u;

/// The master's state as instance readers and generators store and read it.
inline uint32_t getseed() { return randseed; }
inline void setseed(uint32_t value) { randseed = value; }

inline uint32_t randstep(uint32_t x) { return 22695477u * x + 1u; }

/// One draw from `state`, advancing it by two steps. The second step is
/// taken from the state itself (x <- 22695477^2 x + 22695478, the two steps
/// in one), so that a run of draws waits for one multiplication a draw.
inline uint32_t randdraw(uint32_t& state)
{
  constexpr uint32_t twice = 22695477u * 22695477u;
  const uint32_t a = randstep(state);
  const uint32_t b = twice * state + 22695478u;
  state = b;
  return (a / 1023u) ^ b;
}

/// The factor by which `remainderby` gives a remainder of n (n not 0).
constexpr uint64_t rangefactor(uint32_t n) { return ~uint64_t{0} / n + 1; }

/// The remainder of `draw` divided by n, from two multiplications by n's
/// `rangefactor` instead of a division: exact for every 32-bit draw.
inline uint32_t remainderby(uint32_t draw, uint64_t factor, uint32_t n)
{
  __extension__ typedef unsigned __int128 wide;
  const uint64_t fraction = factor * draw;
  return static_cast<uint32_t>((static_cast<wide>(fraction) * n) >> 64);
}

/// The factors of the ranges 1 .. `tabledranges`, made at compile time:
/// the shuffles of operation lists draw in a new range at every place.
inline constexpr uint32_t tabledranges = 8192;
inline constexpr std::array<uint64_t, tabledranges + 1> rangefactors = [] {
  std::array<uint64_t, tabledranges + 1> factors{};
  for (uint32_t n = 1; n <= tabledranges; ++n)
    factors[n] = rangefactor(n);
  return factors;
}();

/// One draw reduced to 0 .. n-1 (n must not be 0): the remainder of the
/// draw divided by n, by the table's factor up to `tabledranges`.
inline uint32_t randbelow(uint32_t& state, uint32_t n)
{
  const uint32_t draw = randdraw(state);
  return n <= tabledranges ? remainderby(draw, rangefactors[n], n) : draw % n;
}

/// Moves `state` past `draws` draws without making them: the generator's
/// step x -> a x + 1 taken 2 x `draws` times, composed by squaring.
inline void randskip(uint32_t& state, uint32_t draws)
{
  uint32_t multiplier = 1;
  uint32_t increment = 0;
  uint32_t stepmultiplier = 22695477u * 22695477u; // two steps at once
  uint32_t stepincrement = 22695477u + 1u;
  for (uint32_t t = draws; t != 0; t >>= 1) {
    if ((t & 1u) != 0) {
      multiplier *= stepmultiplier;
      increment = increment * stepmultiplier + stepincrement;
    }
    stepincrement = stepincrement * stepmultiplier + stepincrement;
    stepmultiplier *= stepmultiplier;
  }
  state = state * multiplier + increment;
}

/// `randbelow` for many draws in one range 0 .. n-1 (n not 0), of any
/// size: the range's factor is made once.
class randrange {
public:
  explicit randrange(uint32_t n) : n_(n), factor_(rangefactor(n)) {}
  uint32_t operator()(uint32_t& state) const { return remainderby(randdraw(state), factor_, n_); }

private:
  uint32_t n_;
  uint64_t factor_;
};

#endif
