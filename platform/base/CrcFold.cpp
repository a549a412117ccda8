// CrcFold: see CrcFold.h. On x86-64 the kernel is compiled for carry-less multiplication alone
// (the rest of the program keeps the baseline instruction set) and chosen when the processor says
// it has it. Four lanes of 128 bits each hold a running remainder of their own; every step moves
// each one on by four lanes and adds the next block. At the end the lanes are folded into one,
// the blocks short of four lanes are folded in one by one, the 128 bits are brought down to 64
// and a Barrett reduction makes the CRC of them. Elsewhere nothing folds.
#include "platform/base/CrcFold.h"

#include <cassert>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vt {

#if defined(__x86_64__)

namespace {

#define VT_CRC_FOLD_TARGET __attribute__((target("pclmul,sse4.1")))

VT_CRC_FOLD_TARGET inline __m128i Load(const uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// x times x^shift, plus next: the high half of x (in the low quadword) meets the constant in the
// low quadword of k, its low half the one in the high quadword.
VT_CRC_FOLD_TARGET inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)),
                       next);
}

VT_CRC_FOLD_TARGET std::size_t FoldX86(const ReflectedCrcFold& k, const uint8_t* data, std::size_t size,
                                       uint32_t* crc) {
  const std::size_t taken = size & ~std::size_t(15);
  const uint8_t* p = data;
  const uint8_t* const end = data + taken;
  const __m128i k512 = _mm_set_epi64x(int64_t(k.fold512Low), int64_t(k.fold512High));
  const __m128i k128 = _mm_set_epi64x(int64_t(k.fold128Low), int64_t(k.fold128High));
  // The start value meets the first bits of the message.
  __m128i x0 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(int(*crc)));
  __m128i x1 = Load(p + 16), x2 = Load(p + 32), x3 = Load(p + 48);
  for (p += 64; end - p >= 64; p += 64) {
    x0 = Fold(x0, k512, Load(p));
    x1 = Fold(x1, k512, Load(p + 16));
    x2 = Fold(x2, k512, Load(p + 32));
    x3 = Fold(x3, k512, Load(p + 48));
  }
  x1 = Fold(x0, k128, x1);
  x2 = Fold(x1, k128, x2);
  __m128i x = Fold(x2, k128, x3);
  for (; p < end; p += 16) x = Fold(x, k128, Load(p));

  // 128 bits to 64 with the same residue: the high half (low quadword) times x^64 mod P, plus
  // the low half where it stands. Twice, since the first product still reaches past x^64.
  const __m128i k64 = _mm_set_epi64x(0, int64_t(k.fold64));
  const __m128i lowHalf = _mm_set_epi64x(-1, 0);
  x = _mm_xor_si128(_mm_clmulepi64_si128(x, k64, 0x00), _mm_and_si128(x, lowHalf));
  x = _mm_xor_si128(_mm_clmulepi64_si128(x, k64, 0x00), _mm_and_si128(x, lowHalf));
  // Barrett: with Z the 64 bits left, the CRC is Z x^width mod P. The quotient is
  // floor(Z mu / x^64) = Z + floor(Z (mu - x^64) / x^64), and the remainder the low width bits
  // of the quotient times P.
  const uint64_t z = uint64_t(_mm_extract_epi64(x, 1));
  const __m128i kb = _mm_set_epi64x(int64_t(k.polynomial), int64_t(k.barrettLow));
  const __m128i t = _mm_clmulepi64_si128(_mm_cvtsi64_si128(int64_t(z)), kb, 0x00);
  const uint64_t q = (uint64_t(_mm_cvtsi128_si64(t)) << 1) ^ z;
  const __m128i r = _mm_clmulepi64_si128(_mm_cvtsi64_si128(int64_t(q)), kb, 0x10);
  const uint64_t mask = (uint64_t(1) << k.width) - 1;
  *crc = uint32_t((uint64_t(_mm_extract_epi64(r, 1)) >> (63 - k.width)) & mask);
  return taken;
}

#undef VT_CRC_FOLD_TARGET

}  // namespace

bool CrcFoldAvailable() {
  static const bool available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  }();
  return available;
}

std::size_t FoldReflectedCrc(const ReflectedCrcFold& k, const uint8_t* data, std::size_t size,
                             uint32_t* crc) {
  assert(k.width >= 8 && k.width <= 32);
  if (size < kCrcFoldLeast || !CrcFoldAvailable()) return 0;
  return FoldX86(k, data, size, crc);
}

#else

bool CrcFoldAvailable() { return false; }

std::size_t FoldReflectedCrc(const ReflectedCrcFold&, const uint8_t*, std::size_t, uint32_t*) { return 0; }

#endif

}  // namespace vt
