// CRC-16 of recorder-file blocks: reflected polynomial 0xA001, initial value 0xFFFF, no final
// exclusive-or. The stored checksum words are always low byte first.
#pragma once
#include <cstddef>
#include <cstdint>

// The checksum, chained over pieces by passing the last result as crc. Folds by carry-less
// multiplication where the processor can, by tables elsewhere and for short pieces and tails.
uint16_t RecorderCrc16(const uint8_t* data, std::size_t size, uint16_t crc = 0xFFFF);

// The table loop alone, whatever the processor: what RecorderCrc16 does where it cannot fold, kept
// callable so that both ways stay held to the definition on every machine.
uint16_t RecorderCrc16ByTables(const uint8_t* data, std::size_t size, uint16_t crc = 0xFFFF);
