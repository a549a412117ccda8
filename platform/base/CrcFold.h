// Carry-less folding of a reflected CRC (least significant bit first, width up to 32 bits), for
// processors that multiply without carries. A table loop takes one or a few bytes per step; the
// fold takes 64 bytes per step in four 128-bit lanes, so checking a whole file costs about what
// reading it does. The kernel and the question whether the processor has it stay here, behind one
// answer: FoldReflectedCrc consumes nothing where it is not available, and the caller's own loop
// does the work.
//
// The constants follow from the polynomial alone (MakeReflectedCrcFold, at compile time). In the
// reflected order a 128-bit little-endian load of sixteen message bytes holds the coefficient of
// x^(127-i) in bit i, and a 64x64 carry-less product of two such halves comes out multiplied by x
// once more; every constant below is therefore taken one power of x lower than the shift it makes.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vt {

// The constants of one polynomial. Every field is a polynomial in the 64-bit reflected order
// (the coefficient of x^d in bit 63 - d); P is the CRC polynomial with its leading term.
struct ReflectedCrcFold {
  int width = 0;             // bits of the CRC, 8..32
  uint64_t fold512High = 0;  // x^(512+63) mod P: moves a lane's high half on by four lanes
  uint64_t fold512Low = 0;   // x^(512-1) mod P: its low half
  uint64_t fold128High = 0;  // x^(128+63) mod P: moves a lane on by one
  uint64_t fold128Low = 0;   // x^(128-1) mod P
  uint64_t fold64 = 0;       // x^(64-1) mod P: brings 128 bits down to 64
  uint64_t barrettLow = 0;   // floor(x^(64+width) / P) without its x^64 term
  uint64_t polynomial = 0;   // P
};

namespace crcfold_detail {

// The bits of value [0, width) in reverse order.
constexpr uint64_t Reflect(uint64_t value, int width) {
  uint64_t r = 0;
  for (int i = 0; i < width; ++i)
    if (value >> i & 1) r |= uint64_t(1) << (width - 1 - i);
  return r;
}

// x^n mod P, P given in the normal order without its leading term x^width.
constexpr uint64_t PowerMod(int n, uint64_t normalLow, int width) {
  uint64_t r = 1;
  for (int i = 0; i < n; ++i) {
    r <<= 1;
    if (r >> width & 1) r ^= (uint64_t(1) << width) | normalLow;
  }
  return r;
}

// floor(x^(64+width) / P) without its x^64 term, by long division: the dividend's terms come in
// from the top, and when the rest reaches degree width above the term just taken (at degree d),
// P x^d is taken away and x^d goes into the quotient.
constexpr uint64_t BarrettLow(uint64_t normalLow, int width) {
  const uint64_t p = (uint64_t(1) << width) | normalLow;
  uint64_t rest = 0, quotient = 0;
  for (int degree = 64 + width; degree >= 0; --degree) {
    rest = rest << 1 | (degree == 64 + width ? 1 : 0);
    if (rest >> width & 1) {
      rest ^= p;
      if (degree < 64) quotient |= uint64_t(1) << degree;
    }
  }
  return quotient;
}

}  // namespace crcfold_detail

// The constants for the polynomial written in the reflected order without its leading term
// (0xA001 for x^16 + x^15 + x^2 + 1, 0xEDB88320 for the 32-bit one of the same name).
constexpr ReflectedCrcFold MakeReflectedCrcFold(uint32_t reflectedPolynomial, int width) {
  using namespace crcfold_detail;
  const uint64_t low = Reflect(reflectedPolynomial, width);
  const auto mod = [&](int n) { return Reflect(PowerMod(n, low, width), 64); };
  ReflectedCrcFold k;
  k.width = width;
  k.fold512High = mod(512 + 63);
  k.fold512Low = mod(512 - 1);
  k.fold128High = mod(128 + 63);
  k.fold128Low = mod(128 - 1);
  k.fold64 = mod(64 - 1);
  k.barrettLow = Reflect(BarrettLow(low, width), 64);
  k.polynomial = Reflect((uint64_t(1) << width) | low, 64);
  return k;
}

// The shortest piece the fold takes; below it, a table loop is faster anyway.
constexpr std::size_t kCrcFoldLeast = 64;

// Whether this processor folds (asked once).
bool CrcFoldAvailable();

// Runs the CRC over the longest prefix of [data, data + size) that is a multiple of 16 bytes and
// at least kCrcFoldLeast, starting from *crc (no final exclusive-or), leaves the result in *crc
// and returns the bytes it took. Returns 0 and leaves *crc alone where the processor cannot fold
// or the piece is shorter.
std::size_t FoldReflectedCrc(const ReflectedCrcFold& k, const uint8_t* data, std::size_t size, uint32_t* crc);

}  // namespace vt
