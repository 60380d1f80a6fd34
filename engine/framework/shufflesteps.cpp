#include "engine/framework/shufflesteps.h"

#include <array>
#include <cstddef>

#include "engine/framework/randomstate.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KV_WIDE_STEPS 1
#endif

void shufflestepsplain(uint32_t& state, uint32_t count, uint32_t* steps)
{
  for (uint32_t i = 0; i < count; ++i)
    steps[i] = randbelow(state, count - i);
}

#ifdef KV_WIDE_STEPS

namespace {

constexpr uint32_t multiplier = 22695477u;
constexpr uint32_t twice = multiplier * multiplier; // two steps, one draw
constexpr uint32_t twiceincrement = multiplier + 1u;

// The map taken 2k times, as x -> m x + c, for k = 0 .. 16: the first
// eight or sixteen are the states of the lanes from one state, the ninth
// and the last the steps of eight and of sixteen lanes at once.
constexpr std::array<uint32_t, 17> lanemultipliers = [] {
  std::array<uint32_t, 17> m{};
  m[0] = 1;
  for (size_t k = 1; k < m.size(); ++k)
    m[k] = twice * m[k - 1];
  return m;
}();
constexpr std::array<uint32_t, 17> laneincrements = [] {
  std::array<uint32_t, 17> c{};
  for (size_t k = 1; k < c.size(); ++k)
    c[k] = twice * c[k - 1] + twiceincrement;
  return c;
}();
constexpr uint32_t eightmultiplier = lanemultipliers[8];
constexpr uint32_t eightincrement = laneincrements[8];
constexpr uint32_t sixteenmultiplier = lanemultipliers[16];
constexpr uint32_t sixteenincrement = laneincrements[16];

// Four unsigned 32-bit values as doubles (exact): flipped to signed, then
// the flip added back.
__attribute__((target("avx2"))) __m256d unsigneddoubles(__m128i values)
{
  const __m128i flipped = _mm_xor_si128(values, _mm_set1_epi32(static_cast<int>(0x80000000u)));
  return _mm256_add_pd(_mm256_cvtepi32_pd(flipped), _mm256_set1_pd(2147483648.0));
}

// The quotients of four values below 2^32 by 1023, as 32-bit integers.
// (v + 1/2) / 1023 lies at least 1/2046 from every integer, further than
// the rounding of the product can carry it, so its integer part is exact.
__attribute__((target("avx2"))) __m128i by1023(__m128i values)
{
  const __m256d shifted = _mm256_add_pd(unsigneddoubles(values), _mm256_set1_pd(0.5));
  return _mm256_cvttpd_epi32(_mm256_mul_pd(shifted, _mm256_set1_pd(1.0 / 1023.0)));
}

// The remainders of four draws by four ranges (doubles of 1 .. 2^32 - 1):
// the quotient of (draw + 1/2) / range is exact by the same argument, and
// so are the product and difference of integers below 2^32.
__attribute__((target("avx2"))) __m128i remainders(__m128i draws, __m256d ranges)
{
  const __m256d values = unsigneddoubles(draws);
  const __m256d reciprocals = _mm256_div_pd(_mm256_set1_pd(1.0), ranges);
  const __m256d quotients = _mm256_round_pd(_mm256_mul_pd(_mm256_add_pd(values, _mm256_set1_pd(0.5)), reciprocals),
                                            _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
  return _mm256_cvttpd_epi32(_mm256_sub_pd(values, _mm256_mul_pd(quotients, ranges)));
}

// GCC 12's 512-bit intrinsics start their results from a vector they
// leave undefined on purpose, which its flow analysis then reports as
// possibly uninitialized wherever they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// 1 / range for eight ranges (doubles of 1 .. 2^32 - 1) to a relative
// error near 2^-52: the processor's estimate (within 2^-14) refined by two
// Newton steps, each squaring the error. Eight divisions take longer.
__attribute__((target("avx512f,fma"))) __m512d reciprocalsof(__m512d ranges)
{
  const __m512d one = _mm512_set1_pd(1.0);
  __m512d y = _mm512_rcp14_pd(ranges);
  y = _mm512_fmadd_pd(y, _mm512_fnmadd_pd(ranges, y, one), y);
  return _mm512_fmadd_pd(y, _mm512_fnmadd_pd(ranges, y, one), y);
}

// The remainders of eight draws by eight ranges: the quotient is exact as
// in `remainders`, since a reciprocal within 2^-33 of 1 / range keeps the
// product of (draw + 1/2) closer to it than 1 / (2 range); the fused
// difference of integers below 2^32 is exact.
__attribute__((target("avx512f,fma"))) __m256i remainders(__m256i draws, __m512d ranges)
{
  const __m512d values = _mm512_cvtepu32_pd(draws);
  const __m512d quotients = _mm512_roundscale_pd(
      _mm512_mul_pd(_mm512_add_pd(values, _mm512_set1_pd(0.5)), reciprocalsof(ranges)),
      _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
  return _mm512_cvttpd_epu32(_mm512_fnmadd_pd(quotients, ranges, values));
}

// The quotients of eight values below 2^32 by 1023, as in `by1023`.
__attribute__((target("avx512f"))) __m256i by1023(__m256i values)
{
  const __m512d shifted = _mm512_add_pd(_mm512_cvtepu32_pd(values), _mm512_set1_pd(0.5));
  return _mm512_cvttpd_epu32(_mm512_mul_pd(shifted, _mm512_set1_pd(1.0 / 1023.0)));
}

} // namespace

__attribute__((target("avx512f,fma"))) void shufflestepswider(uint32_t& state, uint32_t count, uint32_t* steps)
{
  // Lane k holds the state k draws on, all made at once from the state.
  const __m512i x = _mm512_set1_epi32(static_cast<int>(state));
  __m512i s = _mm512_add_epi32(_mm512_mullo_epi32(x, _mm512_loadu_si512(lanemultipliers.data())),
                               _mm512_loadu_si512(laneincrements.data()));
  const __m512i a1 = _mm512_set1_epi32(static_cast<int>(multiplier));
  const __m512i b1 = _mm512_set1_epi32(static_cast<int>(twice));
  const __m512i binc = _mm512_set1_epi32(static_cast<int>(twiceincrement));
  const __m512i m16 = _mm512_set1_epi32(static_cast<int>(sixteenmultiplier));
  const __m512i c16 = _mm512_set1_epi32(static_cast<int>(sixteenincrement));
  const __m512d low = _mm512_set_pd(7.0, 6.0, 5.0, 4.0, 3.0, 2.0, 1.0, 0.0);
  const __m512d high = _mm512_set_pd(15.0, 14.0, 13.0, 12.0, 11.0, 10.0, 9.0, 8.0);
  // The lanes past the last place of the last block draw in range 1 and
  // are not stored.
  const __m512d one = _mm512_set1_pd(1.0);
  for (uint32_t i = 0; i < count; i += 16) {
    const __m512i a = _mm512_add_epi32(_mm512_mullo_epi32(s, a1), _mm512_set1_epi32(1));
    const __m512i b = _mm512_add_epi32(_mm512_mullo_epi32(s, b1), binc);
    const __m512i quotients = _mm512_inserti64x4(_mm512_castsi256_si512(by1023(_mm512_castsi512_si256(a))),
                                                 by1023(_mm512_extracti64x4_epi64(a, 1)), 1);
    const __m512i draws = _mm512_xor_si512(quotients, b);
    const uint32_t left = count - i;
    const __m512d range = _mm512_set1_pd(static_cast<double>(left));
    const __m256i first = remainders(_mm512_castsi512_si256(draws), _mm512_max_pd(_mm512_sub_pd(range, low), one));
    const __m256i second =
        remainders(_mm512_extracti64x4_epi64(draws, 1), _mm512_max_pd(_mm512_sub_pd(range, high), one));
    const auto stored = static_cast<__mmask16>(left >= 16 ? 0xFFFFu : (1u << left) - 1u);
    _mm512_mask_storeu_epi32(steps + i, stored, _mm512_inserti64x4(_mm512_castsi256_si512(first), second, 1));
    if (left < 16) {
      // The state after the last draw is the lane past it.
      alignas(64) uint32_t lanes[16];
      _mm512_store_si512(lanes, s);
      state = lanes[left];
      return;
    }
    s = _mm512_add_epi32(_mm512_mullo_epi32(s, m16), c16);
  }
  state = static_cast<uint32_t>(_mm512_cvtsi512_si32(s));
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

__attribute__((target("avx2"))) void shufflestepswide(uint32_t& state, uint32_t count, uint32_t* steps)
{
  // Lane k holds the state k draws on, all made at once from the state.
  const __m256i x = _mm256_set1_epi32(static_cast<int>(state));
  __m256i s = _mm256_add_epi32(
      _mm256_mullo_epi32(x, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanemultipliers.data()))),
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(laneincrements.data())));
  const __m256i a1 = _mm256_set1_epi32(static_cast<int>(multiplier));
  const __m256i b1 = _mm256_set1_epi32(static_cast<int>(twice));
  const __m256i binc = _mm256_set1_epi32(static_cast<int>(twiceincrement));
  const __m256i m8 = _mm256_set1_epi32(static_cast<int>(eightmultiplier));
  const __m256i c8 = _mm256_set1_epi32(static_cast<int>(eightincrement));
  const __m256d low = _mm256_set_pd(3.0, 2.0, 1.0, 0.0);
  const __m256d high = _mm256_set_pd(7.0, 6.0, 5.0, 4.0);
  uint32_t i = 0;
  for (; count - i >= 8; i += 8) {
    const __m256i a = _mm256_add_epi32(_mm256_mullo_epi32(s, a1), _mm256_set1_epi32(1));
    const __m256i b = _mm256_add_epi32(_mm256_mullo_epi32(s, b1), binc);
    const __m256i quotients =
        _mm256_set_m128i(by1023(_mm256_extracti128_si256(a, 1)), by1023(_mm256_castsi256_si128(a)));
    const __m256i draws = _mm256_xor_si256(quotients, b);
    const __m256d range = _mm256_set1_pd(static_cast<double>(count - i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(steps + i),
                     remainders(_mm256_castsi256_si128(draws), _mm256_sub_pd(range, low)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(steps + i + 4),
                     remainders(_mm256_extracti128_si256(draws, 1), _mm256_sub_pd(range, high)));
    s = _mm256_add_epi32(_mm256_mullo_epi32(s, m8), c8);
  }
  // Lane 0 is the state after the draws made; the last few one by one.
  state = static_cast<uint32_t>(_mm256_cvtsi256_si32(s));
  shufflestepsplain(state, count - i, steps + i);
}

bool widesteps()
{
  static const bool wide = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return wide;
}

bool widersteps()
{
  static const bool wider = [] {
    __builtin_cpu_init();
    return widesteps() && __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("fma") != 0;
  }();
  return wider;
}

#else

void shufflestepswide(uint32_t& state, uint32_t count, uint32_t* steps) { shufflestepsplain(state, count, steps); }

void shufflestepswider(uint32_t& state, uint32_t count, uint32_t* steps) { shufflestepsplain(state, count, steps); }

bool widesteps() { return false; }

bool widersteps() { return false; }

#endif

void shufflesteps(uint32_t& state, uint32_t count, uint32_t* steps)
{
  if (widersteps())
    shufflestepswider(state, count, steps);
  else if (widesteps())
    shufflestepswide(state, count, steps);
  else
    shufflestepsplain(state, count, steps);
}
