// RecorderText: see RecorderText.h. The symbol mapping works on the raw bytes (as the recorders
// wrote them); decoding into UTF-8 comes last, so the code page never sees the '^'.
#include "recorder/RecorderText.h"

#include <array>
#include <string_view>

#include "platform/base/Text.h"

namespace {

std::string Decode(std::string_view raw) {
  std::string out;
  if (!vt::CodePageToUtf8(raw, vt::SystemAnsiCodePage(), out)) vt::CodePageToUtf8(raw, 1252, out);
  return out;
}

}  // namespace

bool IsRecorderLanguageKnown() {
  switch (vt::SystemLanguageId()) {
    case vt::kLangGerman:
    case vt::kLangEnglish:
    case vt::kLangSpanish:
    case vt::kLangFrench:
    case vt::kLangItalian:
    case vt::kLangJapanese:
    case vt::kLangPortuguese:
    case vt::kLangRussian:
      return true;
    default:
      return false;
  }
}

namespace {

// The bytes that end the plain walk of MapRecorderText: its own ends (NUL, CR, LF), the symbol
// it maps and every byte outside ASCII.
constexpr std::array<bool, 256> MakePlainStops() {
  std::array<bool, 256> stops{};
  for (int c = 0x80; c < 256; ++c) stops[std::size_t(c)] = true;
  stops[0] = stops['\r'] = stops['\n'] = stops['^'] = true;
  return stops;
}
constexpr std::array<bool, 256> kPlainStops = MakePlainStops();

}  // namespace

std::string MapRecorderText(const uint8_t* field, std::size_t size) {
  // The usual text (a tag, a unit, a name): ASCII without the symbol, ended by its NUL or by the
  // field's end. Its trailing blanks are cut and nothing follows it, whatever the language.
  std::size_t plain = 0;
  while (plain < size && !kPlainStops[field[plain]]) ++plain;
  if (plain == size || field[plain] == 0) {
    std::size_t kept = plain;
    while (kept > 0 && field[kept - 1] == ' ') --kept;
    return std::string(reinterpret_cast<const char*>(field), kept);
  }
  const bool known = IsRecorderLanguageKnown();
  // The walk maps '^' (kept as a marker for a known language, else a blank) and ends at NUL,
  // CR or LF. A blank run that reaches the end of the walk is cleared, which also cuts the text
  // there; otherwise the text goes on unmapped up to its NUL, as the stored texts did.
  //
  // Most texts (tags, units, names) are ASCII, which every code page decodes as it is: those are
  // mapped in one pass into the answer, without the pieces the decoding of other bytes needs.
  std::size_t end = 0;
  std::size_t blanksFrom = std::string::npos;
  bool ascii = true, caret = false;
  for (; end < size; ++end) {
    const uint8_t c = field[end];
    if (c == 0 || c == '\r' || c == '\n') break;
    ascii = ascii && c < 0x80;
    caret = caret || c == '^';
    if (c == ' ' || (c == '^' && !known)) {
      if (blanksFrom == std::string::npos) blanksFrom = end;
    } else {
      blanksFrom = std::string::npos;
    }
  }
  std::size_t tailEnd = end;
  if (blanksFrom == std::string::npos)
    for (; tailEnd < size && field[tailEnd] != 0; ++tailEnd) ascii = ascii && field[tailEnd] < 0x80;
  if (ascii) {
    const std::size_t kept = blanksFrom == std::string::npos ? end : blanksFrom;
    const char* bytes = reinterpret_cast<const char*>(field);
    if (!caret) {
      std::string out(bytes, kept);
      out.append(bytes + end, tailEnd - end);
      return out;
    }
    std::string out;
    out.reserve(kept + (tailEnd - end));
    for (std::size_t i = 0; i < kept; ++i) {
      const char c = char(field[i]);
      if (c != '^')
        out.push_back(c);
      else if (known)
        out += "\xC2\xB0";  // U+00B0 DEGREE SIGN
      else
        out.push_back(' ');
    }
    out.append(bytes + end, tailEnd - end);
    return out;
  }
  std::string raw;
  std::size_t i = 0;
  std::size_t runStart = std::string::npos;
  for (; i < size; ++i) {
    const uint8_t c = field[i];
    if (c == 0 || c == '\r' || c == '\n') break;
    const char mapped = c == '^' && !known ? ' ' : char(c);
    if (mapped == ' ') {
      if (runStart == std::string::npos) runStart = raw.size();
    } else {
      runStart = std::string::npos;
    }
    raw.push_back(mapped);
  }
  std::string tail;  // what follows an unblanked walk end, unmapped
  if (runStart != std::string::npos) {
    raw.resize(runStart);
  } else {
    for (; i < size && field[i] != 0; ++i) tail.push_back(char(field[i]));
  }
  if (!known) return Decode(raw + tail);
  std::string out;
  std::size_t from = 0;
  for (std::size_t at; (at = raw.find('^', from)) != std::string::npos; from = at + 1) {
    out += Decode(std::string_view(raw).substr(from, at - from));
    out += "\xC2\xB0";  // U+00B0 DEGREE SIGN
  }
  return out + Decode(std::string_view(raw).substr(from)) + Decode(tail);
}

std::string DecodeRecorderText(const uint8_t* field, std::size_t size) {
  std::size_t n = 0;
  bool ascii = true;
  for (; n < size && field[n] != 0; ++n) ascii = ascii && field[n] < 0x80;
  const std::string_view text(reinterpret_cast<const char*>(field), n);
  return ascii ? std::string(text) : Decode(text);  // every code page keeps ASCII as it is
}
