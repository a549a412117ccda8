// Newer-format writer: every block is built field by field into a byte vector in the model's
// byte order; checksum words are always stored low byte first.
#include "tools/recgen/NewerRecorderFile.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "platform/base/ByteOrder.h"
#include "tools/recgen/Crc.h"

namespace recgen {

namespace {

// A growing block with writes at absolute offsets inside it.
class Block {
 public:
  // The block starts zero-filled at its final size, so every field left unwritten, including the
  // two trailing checksum bytes, reads as zero until RecomputeCrcs fills the checksums in. The
  // byte order is fixed per block and applies to every multi-byte write.
  Block(std::size_t size, bool bigEndian) : b_(size, 0), be_(bigEndian) {}
  // Single bytes go through vector::at, which throws std::out_of_range on a bad offset, the same
  // exception Check raises for wider fields.
  void U8(std::size_t at, uint8_t v) { b_.at(at) = v; }
  void U16(std::size_t at, uint16_t v) {
    // Checking first means Store16 can never write past the vector; a field cut off by a short
    // block throws instead of spilling.
    Check(at, 2);
    vt::Store16(&b_[at], v, be_);
  }
  void U32(std::size_t at, uint32_t v) {
    Check(at, 4);
    vt::Store32(&b_[at], v, be_);
  }
  void U64(std::size_t at, uint64_t v) {
    Check(at, 8);
    vt::Store64(&b_[at], v, be_);
  }
  // The value is truncated to the field width, so -1 at size 2 stores 0xFFFF. Any size other than
  // 2, 4 or 8 writes nothing and leaves the zeros.
  void Value(std::size_t at, int size, int64_t v) {
    if (size == 2)
      U16(at, uint16_t(v));
    else if (size == 4)
      U32(at, uint32_t(v));
    else if (size == 8)
      U64(at, uint64_t(v));
  }
  // A NUL-terminated text in a fixed field; longer texts are cut to leave the terminator.
  void Text(std::size_t at, std::size_t field, const std::string& s) {
    // At most field - 1 bytes are copied and the block is zero-filled, so the last byte of the
    // field stays a terminator. For example, a 30-character tag in a 24-byte field keeps its first
    // 23 characters. Bytes after the copy are not cleared, so this relies on the field still
    // holding zeros.
    Check(at, field);
    const std::size_t n = std::min(s.size(), field - 1);
    std::memcpy(&b_[at], s.data(), n);
  }
  void Time(std::size_t at, const NewerTime& t, uint16_t format) {
    // Time format 0 copies the eight calendar bytes as they are, with no byte-order conversion.
    // Other formats store the seconds in 4 bytes, then the unit and the value in 2 bytes each, all
    // in the block's byte order.
    if (format == 0) {
      Check(at, 8);
      std::memcpy(&b_[at], t.calendar.data(), 8);
      return;
    }
    U32(at, uint32_t(t.seconds));
    U16(at + 4, t.unit);
    U16(at + 6, t.value);
  }
  std::vector<uint8_t>& bytes() { return b_; }

 private:
  // The field must lie wholly inside the block. In a 216-byte block, a 4-byte write at offset 214
  // ends at 218 and throws.
  void Check(std::size_t at, std::size_t n) const {
    if (at + n > b_.size()) throw std::out_of_range("recgen: field outside its block");
  }
  std::vector<uint8_t> b_;
  bool be_;
};

// The CRC covers the region except its last two bytes, and it is stored there low byte first
// whatever the model's byte order. The region therefore needs at least two bytes.
void StoreCrc(std::vector<uint8_t>& bytes, std::size_t offset, std::size_t length) {
  const uint16_t crc = Crc16(&bytes[offset], length - 2);
  vt::StoreLe16(&bytes[offset + length - 2], crc);
}

}  // namespace

// The record size is 8 bytes of time plus each channel's value size times the values per channel,
// unless an override of 0 or more is set. For example, two channels of 2 and 4 bytes with 2 values
// each give 8 + 4 + 8 = 20.
int NewerFile::RecordSize() const {
  if (recordSizeOverride >= 0) return recordSizeOverride;
  int size = 8;
  for (const auto& c : channels) size += c.ValueSize() * ValuesPerChannel();
  return size;
}

// Without an explicit offset, a channel's values are packed after those of all earlier channels,
// starting at byte 8. The sum uses the earlier channels' sizes, not their explicit offsets.
int NewerFile::ValueOffset(std::size_t channel) const {
  if (channels[channel].valueOffset >= 0) return channels[channel].valueOffset;
  int offset = 8;
  for (std::size_t i = 0; i < channel; ++i) offset += channels[i].ValueSize() * ValuesPerChannel();
  return offset;
}

// The search is linear and returns the first region with that name, or null when none matches.
const CrcRegion* WrittenNewerFile::Find(const std::string& name) const {
  for (const auto& r : regions)
    if (r.name == name) return &r;
  return nullptr;
}

// A missing name is an error here rather than a null result, so callers can use the offset
// directly.
std::size_t WrittenNewerFile::At(const std::string& name) const {
  const CrcRegion* r = Find(name);
  if (r == nullptr) throw std::invalid_argument("recgen: no part named " + name);
  return r->offset;
}

// Regions that no longer fit inside the bytes are skipped, for example after the bytes were
// truncated. Regions marked unchecked still get a correct CRC. Call this after Poke16 or Poke32 to
// make the checksums match again, or leave it out to keep them stale.
void WrittenNewerFile::RecomputeCrcs() {
  for (const auto& r : regions)
    if (r.offset + r.length <= bytes.size()) StoreCrc(bytes, r.offset, r.length);
}

// Flipping the low bit of the first stored CRC byte makes the checksum mismatch, and breaking the
// same region twice restores it. The assert only guards debug builds, while bytes.at still throws
// if the region lies past the end.
void WrittenNewerFile::BreakCrc(const std::string& name) {
  const CrcRegion* r = Find(name);
  assert(r != nullptr);
  bytes.at(r->offset + r->length - 2) ^= 0x01;
}

// Swapping the two CRC bytes mimics a checksum stored high byte first. When both bytes are equal,
// for example 0x4141, the swap would change nothing, so it reports false.
bool WrittenNewerFile::StoreCrcHighByteFirst(const std::string& name) {
  const CrcRegion* r = Find(name);
  assert(r != nullptr);
  uint8_t* p = &bytes.at(r->offset + r->length - 2);
  if (p[0] == p[1]) return false;
  std::swap(p[0], p[1]);
  return true;
}

void WrittenNewerFile::Poke16(std::size_t at, uint16_t v) {
  // at(at + 1) bounds-checks the last byte of the field, then steps back to its first byte. The
  // value is stored in the file's byte order, and no CRC is updated.
  vt::Store16(&bytes.at(at + 1) - 1, v, bigEndian);
}
void WrittenNewerFile::Poke32(std::size_t at, uint32_t v) {
  vt::Store32(&bytes.at(at + 3) - 3, v, bigEndian);
}

// Blocks are appended in a fixed order: header, channel, group, message, batch, tagged section,
// data information, alarm and data. Each checksummed block is recorded as a named region, and all
// CRCs are computed once at the end, so earlier blocks can still be patched.
WrittenNewerFile WriteNewerFile(const NewerFile& m) {
  const bool be = m.bigEndian;
  const uint16_t tf = m.timeFormat;
  WrittenNewerFile out;
  out.bigEndian = be;
  std::vector<uint8_t>& file = out.bytes;
  // The lambda returns the block's offset in the file. A region spans the whole block, including
  // its two trailing CRC bytes.
  auto append = [&](const std::string& name, Block& block, bool checksummed) {
    const std::size_t at = file.size();
    auto& b = block.bytes();
    file.insert(file.end(), b.begin(), b.end());
    if (checksummed) out.regions.push_back({name, at, b.size()});
    return at;
  };

  // Header; the data-information offset at 16 is filled in once it is known.
  Block h(216, be);
  // The four magic bytes are copied raw, so they read the same in either byte order.
  std::memcpy(h.bytes().data(), m.magic.data(), 4);
  h.U16(4, m.zeroWord);
  // Byte 6 tells the reader the byte order of every other multi-byte field: 1 for big endian, 0
  // for little endian.
  h.U8(6, be ? 1 : 0);
  h.U32(8, m.formatWord);
  h.U32(12, m.headerVersion);
  // The length word comes from the model and need not equal the 216 bytes actually written.
  h.U32(20, m.headerLength);
  h.U32(24, m.guidData1);
  h.U16(28, m.guidData2);
  h.U16(30, m.guidData3);
  std::memcpy(&h.bytes()[32], m.guidData4.data(), 8);
  h.U32(40, m.word40);
  h.U32(44, uint32_t(m.dataKind));
  h.U32(48, m.modelWord);
  h.U16(52, m.timeFormat);
  h.U16(54, m.word54);
  h.U32(56, m.word56);
  h.U32(60, m.timeChangeCount);
  h.U16(66, m.word66);
  h.U16(68, m.startFactor);
  h.U16(70, m.stopFactor);
  h.Text(72, 72, m.headerText);
  h.Text(144, 24, m.serial);
  h.Text(168, 16, m.text168);
  h.U16(188, m.word188);
  h.U32(208, m.taggedSection ? 1 : 0);
  append("header", h, true);

  // Channel block.
  const std::size_t nch = m.channels.size();
  // The block has a 24-byte preamble, 88 bytes per channel and 2 CRC bytes. For example, four
  // channels give 26 + 352 = 378, and that full length is also stored in the first word.
  Block ch(26 + 88 * nch, be);
  ch.U32(0, uint32_t(26 + 88 * nch));
  ch.U32(4, m.channelVersion);
  // An override lets the stated channel count disagree with the entries that were written.
  ch.U32(12, m.channelCountOverride >= 0 ? uint32_t(m.channelCountOverride) : uint32_t(nch));
  for (std::size_t i = 0; i < nch; ++i) {
    const NewerChannel& c = m.channels[i];
    const std::size_t e = 24 + 88 * i;
    ch.U32(e + 0, c.flags);
    ch.U16(e + 4, uint16_t(c.number));
    ch.U16(e + 6, uint16_t(c.loggingNo));
    ch.Text(e + 8, 24, c.tag);
    ch.Text(e + 32, 8, c.unit);
    ch.U16(e + 40, uint16_t(c.word40));
    // Storing ValueOffset here keeps each channel entry consistent with where the data block
    // actually puts that channel's values.
    ch.U16(e + 42, uint16_t(m.ValueOffset(i)));
    ch.U16(e + 44, uint16_t(c.decimals));
    ch.U32(e + 48, uint32_t(c.logMantissaLow));
    ch.U32(e + 52, uint32_t(c.logMantissaHigh));
    ch.U32(e + 56, uint32_t(c.spanLow));
    ch.U32(e + 60, uint32_t(c.spanHigh));
    ch.U16(e + 64, uint16_t(c.rawLow));
    ch.U16(e + 66, uint16_t(c.rawHigh));
    ch.U32(e + 68, c.colour);
    ch.U16(e + 80, uint16_t(c.display));
  }
  append("channel", ch, true);

  // Display-group block.
  const std::size_t ng = m.groups.size();
  // The same layout holds with 96-byte entries. The 16 places of a group occupy bytes 32 to 63 of
  // its entry, and its four trips take 8 bytes each from byte 64.
  Block gr(26 + 96 * ng, be);
  gr.U32(0, uint32_t(26 + 96 * ng));
  gr.U32(4, m.groupVersion);
  gr.U32(12, m.groupCountOverride >= 0 ? uint32_t(m.groupCountOverride) : uint32_t(ng));
  gr.U32(16, m.groupBlockWord);
  for (std::size_t i = 0; i < ng; ++i) {
    const NewerGroup& g = m.groups[i];
    const std::size_t e = 24 + 96 * i;
    gr.U16(e + 0, uint16_t(g.number));
    gr.U16(e + 2, uint16_t(g.inUse));
    gr.Text(e + 8, 24, g.name);
    for (std::size_t p = 0; p < 16; ++p) gr.U16(e + 32 + 2 * p, uint16_t(g.places[p]));
    for (std::size_t t = 0; t < 4; ++t) {
      gr.U16(e + 64 + 8 * t, g.trips[t].on);
      gr.U16(e + 66 + 8 * t, uint16_t(g.trips[t].raw));
    }
  }
  append("group", gr, true);

  // Message block.
  const std::size_t nm = m.messages.size();
  // Message entries are 104 bytes; the count at 12 has no override, unlike channels and groups.
  Block ms(26 + 104 * nm, be);
  ms.U32(0, uint32_t(26 + 104 * nm));
  ms.U32(4, m.messageVersion);
  ms.U32(12, uint32_t(nm));
  for (std::size_t i = 0; i < nm; ++i) {
    const NewerMessage& x = m.messages[i];
    const std::size_t e = 24 + 104 * i;
    ms.U32(e + 0, x.serial);
    ms.U32(e + 4, x.secondWord);
    ms.Time(e + 8, x.inputTime, tf);
    ms.U64(e + 16, uint64_t(x.dataNo));
    ms.U64(e + 24, x.groupMask);
    ms.U16(e + 36, x.word36);
    ms.U16(e + 38, x.number);
    ms.Text(e + 40, 40, x.text);
    ms.Text(e + 80, 24, x.user);
  }
  append("message", ms, true);

  // Batch block: 832 bytes unless a corrupted file says otherwise.
  const NewerBatch& b = m.batch;
  // The block is built at no less than 832 bytes, because the last fixed field (third comment text
  // at 768, 56 bytes) ends at 824. This keeps every write in range even when the declared length
  // is short.
  Block ba(std::max<uint32_t>(b.length, 832), be);
  // The declared length is written as the model gives it, even when it differs from 832.
  ba.U32(0, b.length);
  ba.U32(4, m.batchVersion);
  ba.U16(8, b.startUserCode);
  ba.U16(10, b.stopUserCode);
  ba.Text(16, 24, b.startUser);
  ba.Text(40, 24, b.stopUser);
  ba.U16(64, b.hasBatchInfo);
  ba.U16(66, b.lotDigits);
  ba.U32(68, b.lotNumber);
  for (std::size_t i = 0; i < 8; ++i) {
    ba.Text(72 + 56 * i, 24, b.texts[i].title);
    ba.Text(72 + 56 * i + 24, 32, b.texts[i].text);
  }
  ba.Text(520, 40, b.batchNumber);
  for (std::size_t i = 0; i < 3; ++i) {
    ba.Time(560 + 88 * i, b.comments[i].time, tf);
    ba.Text(560 + 88 * i + 8, 24, b.comments[i].user);
    ba.Text(560 + 88 * i + 32, 56, b.comments[i].text);
  }
  // Resizing to the declared length cuts off trailing fields when the length is short, and the CRC
  // then lands inside them; a longer length keeps zero padding.
  ba.bytes().resize(b.length);
  {
    // The batch block is appended by hand, because it is checksummed only when its declared length
    // leaves room for the two CRC bytes.
    const std::size_t at = file.size();
    file.insert(file.end(), ba.bytes().begin(), ba.bytes().end());
    if (b.length >= 2) out.regions.push_back({"batch", at, b.length});
  }

  // Tagged section.
  if (m.taggedSection) {
    // Tagged parts are named tagged0, tagged1 and so on by their position, and unknown parts count
    // too.
    int index = 0;
    for (const NewerTagged& t : m.tagged) {
      const std::string name = "tagged" + std::to_string(index++);
      std::size_t length = 0;
      uint32_t type = 0;
      switch (t.kind) {
        case NewerTagged::StringTable: {
          type = 0x1000001;
          // A string table has a 32-byte preamble, a fixed-size slot per string and 2 CRC bytes.
          length = 34 + t.strings.size() * t.stringSize;
          break;
        }
        case NewerTagged::ChannelList:
          type = 0x1000002;
          length = 34 + t.entries.size() * t.entrySize;
          break;
        case NewerTagged::BatchTextTable:
          type = 0x1000003;
          // The batch text table has a 32-byte preamble, then rows of a title field followed by a
          // text field, then 2 CRC bytes.
          length = 32 + t.rows.size() * (t.titleSize + t.textSize) + 2;
          break;
        case NewerTagged::TaggedValues:
          type = 0x1000004;
          // The 50 bytes are a 16-byte preamble, eight 4-byte words and 2 CRC bytes.
          length = 50;
          break;
        case NewerTagged::Unknown:
          type = t.type;
          // An unknown part is its 16-byte preamble plus the body, with no room for a CRC, which
          // matches it not being checksummed below.
          length = 16 + t.body.size();
          break;
      }
      Block s(length, be);
      // A length override can make the stated length disagree with the bytes actually written.
      s.U32(0, t.lengthOverride >= 0 ? uint32_t(t.lengthOverride) : uint32_t(length));
      s.U32(4, type);
      s.U32(8, t.version);
      switch (t.kind) {
        case NewerTagged::StringTable:
          s.U32(16, uint32_t(t.strings.size()));
          s.U32(20, t.stringSize);
          for (std::size_t i = 0; i < t.strings.size(); ++i)
            s.Text(32 + i * t.stringSize, t.stringSize, t.strings[i]);
          break;
        case NewerTagged::ChannelList:
          s.U32(16, uint32_t(t.entries.size()));
          s.U32(20, t.entrySize);
          s.U32(24, t.listKind);
          for (std::size_t i = 0; i < t.entries.size(); ++i) {
            const std::size_t e = 32 + i * t.entrySize;
            s.U32(e, t.entries[i].range);
            s.U32(e + 4, t.entries[i].number);
            // An entry is a 4-byte range, a 4-byte number, then a text field filling the rest of
            // entrySize. An entry of 8 bytes or less has no text.
            if (t.entrySize > 8) s.Text(e + 8, t.entrySize - 8, t.entries[i].text);
          }
          break;
        case NewerTagged::BatchTextTable:
          s.U32(16, uint32_t(t.rows.size()));
          s.U32(20, 2);
          s.U32(24, t.titleSize);
          s.U32(28, t.textSize);
          for (std::size_t i = 0; i < t.rows.size(); ++i) {
            const std::size_t e = 32 + i * (t.titleSize + t.textSize);
            s.Text(e, t.titleSize, t.rows[i].title);
            s.Text(e + t.titleSize, t.textSize, t.rows[i].text);
          }
          break;
        case NewerTagged::TaggedValues:
          for (std::size_t i = 0; i < 8; ++i) s.U32(16 + 4 * i, t.words[i]);
          break;
        case NewerTagged::Unknown:
          // The body is copied verbatim after the preamble.
          std::copy(t.body.begin(), t.body.end(), s.bytes().begin() + 16);
          break;
      }
      // A channel list whose list kind is not 1 or 2 still gets a region and a correct CRC, but it
      // is flagged as not checked.
      append(name, s, t.kind != NewerTagged::Unknown);
      if (t.kind == NewerTagged::ChannelList && t.listKind != 1 && t.listKind != 2)
        out.regions.back().checked = false;
    }
    // The end marker is 16 bytes and carries no checksum.
    if (m.taggedEndMarker) {
      Block end(16, be);
      end.U32(0, 16);
      end.U32(4, 0x01FFFFFF);
      append("end", end, false);
    }
  }

  // Data-information block.
  const std::size_t nItems = m.channelItems.empty() ? nch : m.channelItems.size();
  const int64_t recordCount = m.recordCountOverride >= 0 ? m.recordCountOverride : int64_t(m.records.size());
  // The end number is the last record's number. For example, start 5000 with 20 records gives
  // 5019, and no records gives 4999.
  const int64_t endDataNo =
      m.endDataNoOverride >= 0 ? m.endDataNoOverride : m.startDataNo + int64_t(m.records.size()) - 1;
  // Items start at byte 80 with four 2-byte words each; the block adds 34 fixed bytes beyond that,
  // CRC included.
  Block di(114 + 8 * nItems, be);
  di.U32(4, m.dataInfoVersion);
  di.U32(8, uint32_t(114 + 8 * nItems));
  di.U16(12, m.intervalUnit);
  di.U16(14, m.intervalValue);
  di.Time(16, m.firstTime, tf);
  di.Time(24, m.lastTime, tf);
  di.U64(32, uint64_t(m.startDataNo));
  di.U64(40, uint64_t(endDataNo));
  di.U64(48, uint64_t(m.memStartDataNo));
  di.U64(56, uint64_t(m.triggerDataNo));
  di.U32(64, uint32_t(recordCount));
  di.U16(72, uint16_t(nItems));
  for (std::size_t i = 0; i < nItems; ++i)
    for (std::size_t k = 0; k < 4; ++k)
      di.U16(80 + 8 * i + 2 * k, m.channelItems.empty() ? 0 : m.channelItems[i][k]);
  // The header is already in the file, so its word at 16 is patched in place. Because
  // RecomputeCrcs runs last, the header CRC still covers the patch.
  out.dataInfoAt = append("datainfo", di, true);
  vt::Store32(&file[16], uint32_t(out.dataInfoAt), be);

  // Alarm block.
  const std::size_t na = m.alarms.size();
  Block al(26 + 32 * na, be);
  al.U32(0, uint32_t(26 + 32 * na));
  al.U32(4, m.alarmVersion);
  al.U32(12, uint32_t(na));
  for (std::size_t i = 0; i < na; ++i) {
    const NewerAlarm& a = m.alarms[i];
    const std::size_t e = 24 + 32 * i;
    al.U16(e + 4, uint16_t(a.channel));
    al.Time(e + 8, a.time, tf);
    al.U64(e + 16, uint64_t(a.dataNo));
    al.U16(e + 24, a.action);
    al.U16(e + 26, a.levelMask);
    al.U16(e + 28, uint16_t(a.type));
    al.U16(e + 30, a.lastWord);
  }
  out.alarmAt = append("alarm", al, true);

  // Data block.
  const std::size_t rs = std::size_t(std::max(m.RecordSize(), 0));
  Block da(18 + rs * m.records.size(), be);
  da.U32(0, uint32_t(18 + rs * m.records.size()));
  da.U32(4, m.dataVersion);
  da.U32(8, uint32_t(m.RecordSize()));
  for (std::size_t r = 0; r < m.records.size(); ++r) {
    const std::size_t at = 16 + r * rs;
    const NewerRecord& rec = m.records[r];
    // Records shorter than 8 bytes get no time written.
    if (rs >= 8) da.Time(at, rec.time, tf);
    for (std::size_t c = 0; c < nch; ++c) {
      const int size = m.channels[c].ValueSize();
      for (int v = 0; v < m.ValuesPerChannel(); ++v) {
        // Values are flat per record, channel by channel. With 2 values per channel, channel 3's
        // second value is index 3 * 2 + 1 = 7.
        const std::size_t vi = c * std::size_t(m.ValuesPerChannel()) + std::size_t(v);
        const std::size_t offset = std::size_t(m.ValueOffset(c)) + std::size_t(v * size);
        // Missing values, and values that would run past a shortened record, are skipped and stay
        // zero.
        if (vi < rec.values.size() && offset + std::size_t(size) <= rs)
          da.Value(at + offset, size, rec.values[vi]);
      }
    }
  }
  out.dataAt = append("data", da, true);
  out.firstRecordAt = out.dataAt + 16;
  // The CRCs are computed last, so every patch made above is covered.
  out.RecomputeCrcs();
  return out;
}

namespace {

// Record r of recordCount in FillNewerRecords' pattern, into rs bytes at rec.
void PatternRecord(const NewerFile& m, int64_t r, int64_t recordCount, std::size_t rs, Block& b,
                   std::size_t at) {
  // The last time is turned into milliseconds: unit 1 reads the value as seconds, anything else as
  // milliseconds. For example, 10 s with value 250 and a unit other than 1 gives 10250 ms.
  const int64_t lastMs = int64_t(m.lastTime.seconds) * 1000 +
                         (m.lastTime.unit == 1 ? m.lastTime.value * 1000 : m.lastTime.value);
  // Records count back from the last time one interval apart, so the last record gets exactly
  // lastMs.
  const int64_t ms = lastMs - (recordCount - 1 - r) * m.IntervalMs();
  if (rs >= 8) b.Time(at, NewerTime::At(int32_t(ms / 1000), int(ms % 1000)), m.timeFormat);
  for (std::size_t c = 0; c < m.channels.size(); ++c) {
    const int size = m.channels[c].ValueSize();
    const int64_t base = int64_t(c) * 100 + r;
    for (int v = 0; v < m.ValuesPerChannel(); ++v) {
      // The value is c * 100 + r, plus 50 for every value after the first, negated on odd channels
      // and scaled by 100000 for 4-byte values. For example, channel 1, record 3, second value
      // gives -153. This matches FillNewerRecords.
      int64_t value = (v == 0 ? base : base + 50) * (c % 2 ? -1 : 1);
      if (size == 4) value *= 100000;
      const std::size_t offset = std::size_t(m.ValueOffset(c)) + std::size_t(v * size);
      if (offset + std::size_t(size) <= rs) b.Value(at + offset, size, value);
    }
  }
}

}  // namespace

// Writes the file without keeping its records in memory: the head comes from WriteNewerFile, then
// the records are generated and streamed in pieces.
bool WriteLargeNewerFile(const NewerFile& model, int64_t recordCount, const std::string& path) {
  NewerFile head = model;
  head.records.clear();
  const std::size_t rs = std::size_t(std::max(head.RecordSize(), 0));
  // The whole data block length must fit its 32-bit length word, and a negative count is refused.
  if (recordCount < 0 || 18 + uint64_t(rs) * uint64_t(recordCount) > 0xFFFFFFFFu) return false;
  head.recordCountOverride = int32_t(recordCount);
  // With no records in the model, the end data number and first time are computed here from the
  // requested count.
  head.endDataNoOverride = head.startDataNo + recordCount - 1;
  if (recordCount > 0) {
    const int64_t lastMs = int64_t(head.lastTime.seconds) * 1000 +
                           (head.lastTime.unit == 1 ? head.lastTime.value * 1000 : head.lastTime.value);
    const int64_t ms = lastMs - (recordCount - 1) * head.IntervalMs();
    head.firstTime = NewerTime::At(int32_t(ms / 1000), int(ms % 1000));
  }
  // With no records, the data block is 18 bytes: its 16-byte preamble and a CRC that is not used.
  WrittenNewerFile w = WriteNewerFile(head);  // everything up to the data block's records
  const uint32_t length = uint32_t(18 + rs * uint64_t(recordCount));
  // The length word is patched before the CRC starts, so the CRC covers the real length.
  vt::Store32(&w.bytes[w.dataAt], length, head.bigEndian);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // Only the bytes up to the end of the data preamble are written, leaving out the empty block's
  // CRC.
  out.write(reinterpret_cast<const char*>(w.bytes.data()), std::streamsize(w.dataAt + 16));
  // The CRC starts over the data preamble and is carried through each piece as the third argument,
  // so the pieces are checksummed as one run.
  uint16_t crc = Crc16(&w.bytes[w.dataAt], 16);
  // Pieces of 4096 records keep memory at 4096 times the record size.
  constexpr int64_t kPiece = 4096;
  // The loop stops at the first failed write, and the final fail() check reports it.
  for (int64_t r = 0; r < recordCount && out; r += kPiece) {
    const int64_t n = std::min(kPiece, recordCount - r);
    Block piece(rs * std::size_t(n), head.bigEndian);
    for (int64_t i = 0; i < n; ++i) PatternRecord(head, r + i, recordCount, rs, piece, rs * std::size_t(i));
    crc = Crc16(piece.bytes().data(), piece.bytes().size(), crc);
    out.write(reinterpret_cast<const char*>(piece.bytes().data()), std::streamsize(piece.bytes().size()));
  }
  // The closing CRC is stored low byte first, like every other checksum in the file.
  uint8_t stored[2];
  vt::StoreLe16(stored, crc);
  out.write(reinterpret_cast<const char*>(stored), 2);
  out.close();
  return !out.fail();
}

// Rebuilds the sample file with channelCount copies of its first channel, at most 348. Channel
// numbers run 1 to 48, then from 101, then from 201; for example, index 50 becomes 103 and index
// 108 becomes 201.
NewerFile ResizedNewerFile(int dataKind, int channelCount, int64_t recordCount, int allChannelAlarms,
                           bool bigEndian, bool tagged) {
  NewerFile m = SampleNewerFile(dataKind, bigEndian, tagged);
  if (channelCount > 0) {
    const NewerChannel pattern = m.channels[0];
    m.channels.clear();
    for (int i = 0; i < channelCount && i < 348; ++i) {
      NewerChannel c = pattern;
      c.number = int16_t(i < 48 ? 1 + i : i < 108 ? 101 + (i - 48) : 201 + (i - 108));
      // Resetting the offset makes every copy packed after the previous ones.
      c.valueOffset = -1;
      m.channels.push_back(c);
    }
    m.channelItems.clear();
    // Groups keep only the places of channels the file still has.
    for (NewerGroup& g : m.groups)
      for (int16_t& p : g.places)
        if (p != -1 && std::none_of(m.channels.begin(), m.channels.end(),
                                    [&](const NewerChannel& c) { return c.number == p; }))
          p = -1;
  }
  AddAllChannelAlarms(m, recordCount, allChannelAlarms);
  m.records.clear();
  // Above 100000 records the model keeps no records; WriteLargeNewerFile produces the same pattern
  // while streaming.
  if (recordCount <= 100000) FillNewerRecords(m, int(recordCount));
  return m;
}

// The alarms cover every channel (channel -1, all four level bits) and alternate action 1 and 2.
// Their data numbers cycle over the records: 3 alarms with 2 records from 5000 land on 5000, 5001,
// 5000. With no records, all of them use the start number.
void AddAllChannelAlarms(NewerFile& m, int64_t recordCount, int count) {
  for (int i = 0; i < count; ++i) {
    NewerAlarm a;
    a.channel = -1;
    a.dataNo = m.startDataNo + (recordCount > 0 ? i % recordCount : 0);
    a.time = m.lastTime;
    a.action = uint16_t(1 + i % 2);
    a.levelMask = 15;
    m.alarms.push_back(a);
  }
}

// Any existing records are replaced, and each value follows the pattern PatternRecord also uses.
void FillNewerRecords(NewerFile& m, int recordCount) {
  m.records.clear();
  const int64_t lastMs = int64_t(m.lastTime.seconds) * 1000 +
                         (m.lastTime.unit == 1 ? m.lastTime.value * 1000 : m.lastTime.value);
  const int per = m.ValuesPerChannel();
  for (int r = 0; r < recordCount; ++r) {
    NewerRecord rec;
    const int64_t ms = lastMs - int64_t(recordCount - 1 - r) * m.IntervalMs();
    rec.time = NewerTime::At(int32_t(ms / 1000), int(ms % 1000));
    for (std::size_t c = 0; c < m.channels.size(); ++c) {
      const int64_t base = int64_t(c) * 100 + r;
      const bool wide = m.channels[c].ValueSize() == 4;
      for (int v = 0; v < per; ++v) {
        int64_t value = (v == 0 ? base : base + 50) * (c % 2 ? -1 : 1);
        if (wide) value *= 100000;
        rec.values.push_back(value);
      }
    }
    m.records.push_back(std::move(rec));
  }
  // The first time follows the first record; with no records it is left as it was.
  if (recordCount > 0) m.firstTime = m.records.front().time;
}

// Builds the fixed sample model that the other builders start from: four channels, three groups,
// two messages, a batch, eight alarms and, when asked, seven tagged parts.
NewerFile SampleNewerFile(int dataKind, bool bigEndian, bool tagged) {
  NewerFile m;
  m.bigEndian = bigEndian;
  m.dataKind = dataKind;
  m.headerText = "Line ^C   ";
  m.serial = "S5T812345";
  m.text168 = "aux";
  m.startFactor = 1;
  m.stopFactor = 3;          // power failure
  m.modelWord = 0x00010022;  // "QR4200"

  auto channel = [](int16_t number, uint32_t flags, const char* tag, const char* unit, int16_t decimals,
                    int32_t lo, int32_t hi, int16_t rawLo, int16_t rawHi) {
    NewerChannel c;
    c.number = number;
    c.flags = flags;
    c.tag = tag;
    c.unit = unit;
    c.decimals = decimals;
    c.spanLow = lo;
    c.spanHigh = hi;
    c.rawLow = rawLo;
    c.rawHigh = rawHi;
    // The colour is opaque, with RGB taken from the channel number; for example, number 2 gives
    // 0xFF020406.
    c.colour = 0xFF000000u | uint32_t(number) * 0x010203u;
    c.word40 = int16_t(40 + number);
    c.loggingNo = 7;
    return c;
  };
  m.channels.push_back(channel(1, 0x2, "TEMP1", "^C", 1, -1000, 10000, -1000, 10000));
  m.channels.push_back(channel(2, 0x4, "FLOW", "m3/h", 2, 0, 50000, 0, 30000));
  m.channels.push_back(channel(101, 0x2, "PRESS", "kPa", 0, 0, 500, 0, 500));
  NewerChannel log = channel(201, 0x4 | 0x400, "VACUUM", "Pa", 0, -3, 2, 0, 5000);
  log.logMantissaLow = 1;
  log.logMantissaHigh = 5;
  log.display = 0;
  m.channels.push_back(log);

  NewerGroup g1;
  g1.number = 1;
  g1.name = "Boiler";
  g1.places[0] = 1;
  g1.places[1] = 2;
  g1.places[2] = 201;
  g1.trips[0] = {1, 5000};
  g1.trips[1] = {0, 200};
  g1.trips[3] = {1, 20000};  // above the raw range: not valid
  NewerGroup g2;
  g2.number = 2;
  g2.name = "Unused";
  g2.inUse = 0;
  g2.places[0] = 101;
  NewerGroup g3;
  g3.number = 5;
  g3.name = "Press ";
  g3.places[0] = 101;
  g3.places[1] = 1;
  m.groups = {g1, g2, g3};

  m.intervalValue = 500;
  m.lastTime = NewerTime::At(1700000010, 250);
  m.startDataNo = 5000;
  m.memStartDataNo = 4990;
  // This gives 20 records with data numbers 5000 to 5019; a few of their values are then
  // overwritten below.
  FillNewerRecords(m, 20);
  m.triggerDataNo = 5004;
  // Reserved raw values: 16-bit +OVER, LACK and no-data; 32-bit -OVER.
  const std::size_t per = std::size_t(m.ValuesPerChannel());
  // With per values per channel, index 0 is the first channel's first value and index per is the
  // second channel's first value.
  m.records[3].values[0] = 0x7FFF;
  m.records[4].values[0] = int16_t(0x8004);
  m.records[5].values[0] = 0x7F7F;
  m.records[6].values[per] = int32_t(0x80018001u);

  NewerMessage a;
  a.serial = 11;
  a.secondWord = 0xA1;
  a.inputTime = NewerTime::At(1700000100, 5);
  a.dataNo = 5002;
  a.groupMask = 0x5;  // groups 1 and 3
  a.word36 = 36;
  a.number = 3;
  a.text = "Valve ^ opened  ";
  a.user = "operator";
  NewerMessage all = a;
  all.serial = 12;
  all.dataNo = 5010;
  all.groupMask = 0x7;  // every group of the file
  all.text = "All groups";
  all.number = 4;
  m.messages = {a, all};

  NewerBatch& b = m.batch;
  b.startUserCode = 17;
  b.stopUserCode = 18;
  b.startUser = "alice";
  b.stopUser = "bob";
  b.hasBatchInfo = 1;
  b.lotDigits = 5;
  b.lotNumber = 42;
  b.batchNumber = "BATCH-7";
  b.texts[0] = {"Product", "Jam"};
  b.texts[3] = {"Shift", "Night"};
  b.comments[0] = {NewerTime::At(1700000001, 125), "carol", "Started ^ warm"};
  b.comments[2] = {NewerTime::At(1700000002, 0), "dave", "Checked"};

  m.channelItems = {{0, 0, 0, 0}, {1, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}};
  // Each alarm's time and last word follow its data number. For example, data number 5002 gives
  // time 1700000002 and last word 0x100 + 12 = 0x10C.
  auto alarm = [](int16_t channel, int64_t dataNo, uint16_t action, uint16_t mask, int16_t type) {
    NewerAlarm x;
    x.channel = channel;
    x.dataNo = dataNo;
    x.action = action;
    x.levelMask = mask;
    x.type = type;
    x.time = NewerTime::At(int32_t(1700000000 + dataNo - 5000), 0);
    x.lastWord = uint16_t(0x100 + dataNo - 4990);
    return x;
  };
  m.alarms = {alarm(1, 4995, 1, 1, 1),  // before the start: sets the initial state only
              alarm(1, 5002, 2, 1, 1),    alarm(101, 5003, 1, 4, 3),
              alarm(7, 5004, 1, 1, 1),  // no such channel: dropped
              alarm(-1, 5005, 1, 15, -1), alarm(101, 5006, 3, 4, 3),
              alarm(-1, 5008, 2, 15, -1), alarm(101, 5009, 2, 8, 8)};

  // The order of the list sets the part names tagged0 to tagged6 in the written file.
  if (tagged) {
    m.taggedSection = true;
    NewerTagged strings;
    strings.kind = NewerTagged::StringTable;
    strings.strings = {"First ^", "second"};
    NewerTagged skipped;
    skipped.kind = NewerTagged::ChannelList;
    skipped.listKind = 3;
    skipped.entries = {{0, 1, "ignored"}};
    NewerTagged unknown;
    unknown.kind = NewerTagged::Unknown;
    unknown.body = {1, 2, 3, 4, 5, 6, 7};
    NewerTagged names;
    names.kind = NewerTagged::ChannelList;
    names.listKind = 1;
    names.entries = {{0, 1, "Boiler temp ^"}, {1, 1, "Inlet pressure"}, {2, 1, "Vac"}};
    NewerTagged numbers;
    numbers.kind = NewerTagged::ChannelList;
    numbers.listKind = 2;
    // A 16-byte entry leaves an 8-byte text field after the range and number.
    numbers.entrySize = 16;
    numbers.entries = {{0, 2, "T-002"}, {2, 1, "V-201"}};
    NewerTagged table;
    table.kind = NewerTagged::BatchTextTable;
    for (int i = 0; i < 10; ++i)
      table.rows.push_back({"Title " + std::to_string(i), i == 4 ? "" : "Row text " + std::to_string(i)});
    // Row 6 has both fields empty, while row 4 above has only an empty text.
    table.rows[6] = {"", ""};
    NewerTagged values;
    values.kind = NewerTagged::TaggedValues;
    values.words = {1, 0, 0x00414243, 0x44454647, 0, 0x5A, 0, 0};
    m.tagged = {strings, skipped, unknown, names, numbers, table, values};
  }
  return m;
}

// Builds five one-second records whose clock steps back by an hour after the third. With the start
// number 100, the message at data number 103 falls on the first record after the step. The values
// are 0, 10, 20, 30 and 40.
NewerFile TimeChangeNewerFile(bool bigEndian) {
  NewerFile m;
  m.bigEndian = bigEndian;
  m.serial = "CLOCK1";
  m.timeChangeCount = 1;
  NewerChannel c;
  c.number = 1;
  m.channels = {c};
  m.intervalValue = 1000;
  const int32_t ten = 1700042400;  // 2023-11-15 10:00:00 UTC
  const int32_t times[5] = {ten, ten + 1, ten + 2, ten - 3600 + 3, ten - 3600 + 4};
  for (int i = 0; i < 5; ++i) {
    NewerRecord r;
    r.time = NewerTime::At(times[i], 0);
    r.values = {int64_t(i * 10)};
    m.records.push_back(r);
  }
  // The first and last times come from the records themselves, so the last time is earlier than
  // the third record's time.
  m.firstTime = m.records.front().time;
  m.lastTime = m.records.back().time;
  m.startDataNo = 100;
  m.memStartDataNo = 100;
  m.triggerDataNo = 100;
  NewerMessage msg;
  msg.dataNo = 103;
  msg.groupMask = 0;
  msg.text = "after the jump";
  m.messages = {msg};
  return m;
}

}  // namespace recgen
