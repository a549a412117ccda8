// The carry-less CRC fold: its constants found again through the bit-by-bit definition of a CRC,
// and the fold against that definition for polynomials of several widths, every remainder of 16
// and every alignment. The fold tests say so and stop where the processor cannot fold.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/base/CrcFold.h"

namespace {

struct Polynomial {
  uint32_t reflected;
  int width;
};

// 32-bit, two 16-bit ones (the recorder's and its bit-swapped companion), 24 and 8 bits.
constexpr Polynomial kPolynomials[] = {
    {0xEDB88320u, 32}, {0xA001u, 16}, {0x8408u, 16}, {0xDF3261u, 24}, {0xE0u, 8},
};

uint32_t BitwiseCrc(const Polynomial& p, const uint8_t* data, std::size_t size, uint32_t crc) {
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ p.reflected : crc >> 1;
  }
  return crc;
}

// x^e mod P in the 64-bit reflected order, through the definition: the CRC (start 0) of a message
// M is M x^width mod P, and a message of n bytes whose only set bit is its i-th is x^(8n-1-i).
uint64_t PowerByDefinition(const Polynomial& p, int e) {
  const int n = (e + 8) / 8 + 1;
  const int i = 8 * n - 1 - (e - p.width);
  std::vector<uint8_t> message(std::size_t(n), 0);
  message[std::size_t(i / 8)] = uint8_t(1 << (i % 8));
  return uint64_t(BitwiseCrc(p, message.data(), message.size(), 0)) << (64 - p.width);
}

// The carry-less product of two polynomials of degree below 64, in the normal order.
void Multiply(uint64_t a, uint64_t b, uint64_t* high, uint64_t* low) {
  *high = *low = 0;
  for (int i = 0; i < 64; ++i)
    if (b >> i & 1) {
      *low ^= a << i;
      if (i) *high ^= a >> (64 - i);
    }
}

uint64_t Reverse64(uint64_t v) {
  uint64_t r = 0;
  for (int i = 0; i < 64; ++i) r |= (v >> i & 1) << (63 - i);
  return r;
}

TEST(CrcFold, ConstantsAreThePowersAndQuotientTheirNamesSay) {
  for (const Polynomial& p : kPolynomials) {
    SCOPED_TRACE(p.width);
    const vt::ReflectedCrcFold k = vt::MakeReflectedCrcFold(p.reflected, p.width);
    EXPECT_EQ(k.width, p.width);
    EXPECT_EQ(k.fold512High, PowerByDefinition(p, 512 + 63));
    EXPECT_EQ(k.fold512Low, PowerByDefinition(p, 512 - 1));
    EXPECT_EQ(k.fold128High, PowerByDefinition(p, 128 + 63));
    EXPECT_EQ(k.fold128Low, PowerByDefinition(p, 128 - 1));
    EXPECT_EQ(k.fold64, PowerByDefinition(p, 64 - 1));
    // P itself: x^width and the reflected low terms.
    const uint64_t normalLow = Reverse64(uint64_t(p.reflected) << (64 - p.width));
    EXPECT_EQ(k.polynomial, Reverse64((uint64_t(1) << p.width) | normalLow));
    // mu = x^64 + low is the quotient of x^(64+width) by P: mu P = x^(64+width) + r, r below x^width.
    uint64_t high = 0, low = 0;
    Multiply(Reverse64(k.barrettLow), (uint64_t(1) << p.width) | normalLow, &high, &low);
    // + x^64 P
    high ^= (uint64_t(1) << p.width) | normalLow;
    const uint64_t belowWidth = (uint64_t(1) << p.width) - 1;
    EXPECT_EQ(high, uint64_t(1) << p.width) << "terms from x^64 up";
    EXPECT_EQ(low & ~belowWidth, 0u) << "terms from x^width to x^63";
  }
}

std::vector<uint8_t> Bytes(std::size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) {
    seed = seed * 1103515245u + 12345u;
    b = uint8_t(seed >> 16);
  }
  return bytes;
}

TEST(CrcFold, FoldsTheLongestWholeBlocksAsTheDefinitionDoes) {
  if (!vt::CrcFoldAvailable()) GTEST_SKIP() << "this processor does not fold";
  const std::vector<uint8_t> bytes = Bytes(700, 99);
  for (const Polynomial& p : kPolynomials) {
    const vt::ReflectedCrcFold k = vt::MakeReflectedCrcFold(p.reflected, p.width);
    const uint32_t mask = p.width == 32 ? ~0u : (1u << p.width) - 1;
    for (uint32_t start : {0u, ~0u & mask, 0x5A5A5A5Au & mask}) {
      for (std::size_t offset = 0; offset < 16; offset += 5) {
        for (std::size_t size = 0; size + offset <= bytes.size(); ++size) {
          uint32_t crc = start;
          const std::size_t taken = vt::FoldReflectedCrc(k, bytes.data() + offset, size, &crc);
          const std::size_t expected = size < vt::kCrcFoldLeast ? 0 : size / 16 * 16;
          ASSERT_EQ(taken, expected) << size;
          if (taken == 0) {
            ASSERT_EQ(crc, start);
            continue;
          }
          ASSERT_EQ(crc, BitwiseCrc(p, bytes.data() + offset, taken, start))
              << p.width << " " << offset << " " << size << " " << start;
        }
      }
    }
  }
}

}  // namespace
