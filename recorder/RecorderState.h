// The recorder state of a raw sample: the recorders write reserved values in place of a
// measurement (over range either way, skipped, illegal, lacking, invalid, burn-out, and in the
// newer format one more code). Both file formats read them through this one table.
#pragma once
#include <cstdint>

enum class RecorderFormat { Older, Newer };

// The state code of a raw value of valueSize bytes (2: the low 16 bits count, 4: all 32 bits),
// else 0 for a measured value. Code 14 exists in the newer format only.
// Inline for the measured values, nearly all of them: every reserved value lies in
// 0x7F7F..0x8006 (16-bit) or 0x7F7F7F7F..0x80058005 (32-bit).
int RecorderStateOfReservedRaw(int32_t raw, int valueSize, RecorderFormat format);
// Whether a raw value lies in the span of the reserved values (a measured value, nearly always,
// does not), as one subtraction and one comparison, so that a run of values can be tested
// without a branch per value.
template <int kValueSize>
inline bool RecorderRawInReservedSpan(int32_t raw) {
  if constexpr (kValueSize == 2)
    return uint16_t(uint16_t(raw) - 0x7F7Fu) <= uint16_t(0x8006u - 0x7F7Fu);
  else
    return uint32_t(raw) - 0x7F7F7F7Fu <= 0x80058005u - 0x7F7F7F7Fu;
}
inline int RecorderStateOfRaw(int32_t raw, int valueSize, RecorderFormat format) {
  if (!(valueSize == 2 ? RecorderRawInReservedSpan<2>(raw) : RecorderRawInReservedSpan<4>(raw))) return 0;
  return RecorderStateOfReservedRaw(raw, valueSize, format);
}
