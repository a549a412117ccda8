// The recorder checksum against a plain bit-by-bit reference of the same polynomial: every
// length around the sixteen-byte steps, odd start offsets, chained pieces and start values. Both
// ways of computing it (the fold where the processor has it, and the tables) are held to the
// reference on their own, whatever machine runs the tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/base/CrcFold.h"
#include "recorder/RecorderCrc.h"

namespace {

uint16_t BitwiseCrc(const uint8_t* data, std::size_t size, uint16_t crc) {
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
  }
  return crc;
}

TEST(RecorderCrcTest, AgreesWithTheBitwiseReferenceForEveryLengthOffsetAndStart) {
  std::vector<uint8_t> bytes(300);
  uint32_t seed = 12345;
  for (uint8_t& b : bytes) {
    seed = seed * 1103515245u + 12345u;
    b = uint8_t(seed >> 16);
  }
  for (std::size_t offset : {0, 1, 3, 7}) {
    for (std::size_t size = 0; size + offset <= 200; ++size) {
      for (uint16_t start : {uint16_t(0xFFFF), uint16_t(0), uint16_t(0x1234)}) {
        ASSERT_EQ(RecorderCrc16(bytes.data() + offset, size, start),
                  BitwiseCrc(bytes.data() + offset, size, start))
            << offset << " " << size << " " << start;
      }
    }
  }
  // Chained over pieces it is the checksum of the whole.
  const uint16_t whole = RecorderCrc16(bytes.data(), bytes.size());
  EXPECT_EQ(RecorderCrc16(bytes.data() + 37, bytes.size() - 37, RecorderCrc16(bytes.data(), 37)), whole);
  // The known check value of this polynomial for "123456789".
  const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(RecorderCrc16(check, sizeof check), 0x4B37);
}

using Crc = uint16_t (*)(const uint8_t*, std::size_t, uint16_t);

struct Way {
  const char* name;
  Crc crc;
};

const Way kWays[] = {{"default", &RecorderCrc16}, {"tables", &RecorderCrc16ByTables}};

std::vector<uint8_t> RandomBytes(std::size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = uint8_t(random());
  return bytes;
}

// Every length up to past a thousand (the folded blocks, the lanes short of a full step and the
// tail behind them), at every alignment, from several start values. The reference grows one byte
// at a time beside the length.
TEST(RecorderCrcTest, BothWaysAgreeWithTheBitwiseReferenceUpToAThousandBytesAtEveryAlignment) {
  const std::vector<uint8_t> bytes = RandomBytes(1100 + 16, 7);
  for (const Way& way : kWays) {
    for (std::size_t offset = 0; offset < 16; ++offset) {
      for (uint16_t start : {uint16_t(0xFFFF), uint16_t(0), uint16_t(0x1234), uint16_t(0x8001)}) {
        const uint8_t* data = bytes.data() + offset;
        uint16_t reference = start;
        for (std::size_t size = 0; size <= 1100; ++size) {
          ASSERT_EQ(way.crc(data, size, start), reference)
              << way.name << " offset " << offset << " size " << size << " start " << start;
          reference = BitwiseCrc(data + size, 1, reference);
        }
      }
    }
  }
}

// Large pieces at odd sizes and alignments, whole and in pieces of random length, chained.
TEST(RecorderCrcTest, LargePiecesAndChainedPiecesAgreeWithTheReference) {
  const std::vector<uint8_t> bytes = RandomBytes((1 << 20) + 40, 11);
  std::mt19937 random(5);
  for (const std::size_t size : {std::size_t(1) << 20, std::size_t(1000003), std::size_t(65536 + 77)}) {
    const std::size_t offset = random() % 16;
    const uint8_t* data = bytes.data() + offset;
    const uint16_t reference = BitwiseCrc(data, size, 0xFFFF);
    for (const Way& way : kWays) {
      EXPECT_EQ(way.crc(data, size, 0xFFFF), reference) << way.name << " " << size;
      uint16_t chained = 0xFFFF;
      for (std::size_t at = 0; at < size;) {
        const std::size_t n = std::min<std::size_t>(size - at, random() % 5000);
        chained = way.crc(data + at, n, chained);
        at += n;
      }
      EXPECT_EQ(chained, reference) << way.name << " in pieces, " << size;
    }
  }
  const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(RecorderCrc16ByTables(check, sizeof check), 0x4B37);
  RecordProperty("folded", vt::CrcFoldAvailable() ? "yes" : "no: the tables did it all");
}

}  // namespace
