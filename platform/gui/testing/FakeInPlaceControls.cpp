// Fake in-place controls: text and selection kept in plain members.
#include "platform/gui/testing/FakeInPlaceControls.h"

#include <algorithm>

#include "platform/base/Text.h"
#include "platform/gui/VirtualKeys.h"

namespace vt {

namespace {

// The byte offset after `chars` characters of UTF-8 text (the end when past it).
int ByteOfCharacter(const std::string& text, int chars) {
  // Walks whole characters; min keeps the offset in the text. For "aé" (1 and 2 bytes), 2
  // characters give 3, and 5 also give 3.
  std::size_t at = 0;
  for (int i = 0; i < chars && at < text.size(); ++i) at = Utf8Next(text, at);
  return int(std::min(at, text.size()));
}

}  // namespace

bool FakeInPlaceEdit::PressKey(uint32_t vk) { return onKeyDown && onKeyDown(vk); }

void FakeInPlaceEdit::Type(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t next = Utf8Next(utf8, i);
    const std::string_view ch = utf8.substr(i, next - i);
    // The character as the real control reports it (its first UTF-16 unit), not its first byte.
    const std::u16string units = Utf8ToUtf16(ch);
    // When the conversion yields nothing, the first byte stands in as the code.
    const uint32_t code = units.empty() ? static_cast<unsigned char>(ch[0]) : units[0];
    i = next;
    // A character the hook handles is taken by it and inserts nothing.
    if (onChar && onChar(code)) continue;
    if (code == '\t' || code == '\r' || code == '\n' || code == 0x1B) continue;
    // The edit is tried on a copy: a limit of 0 sets none. With a 3-byte limit and "ab", typing
    // "é" makes 4 bytes, so that character is skipped and typing goes on.
    std::string after = text_;
    after.replace(std::size_t(selection_.first), std::size_t(selection_.second - selection_.first), ch);
    if ((maxLength_ > 0 && Utf8Length(after) > std::size_t(maxLength_)) ||
        (maxBytes_ > 0 && after.size() > std::size_t(maxBytes_)))
      continue;
    ReplaceSelection(ch);
    if (onTextEdited) onTextEdited();
  }
}

// The caret moves to the end, and no edit hook runs.
void FakeInPlaceEdit::SetText(std::string_view utf8) {
  text_ = std::string(utf8);
  selection_ = {int(text_.size()), int(text_.size())};
}

// Character positions become byte offsets: a negative from is 0, a negative to is the end, and a
// reversed pair is put in order.
void FakeInPlaceEdit::SetSelection(int from, int to) {
  from = ByteOfCharacter(text_, std::max(from, 0));
  to = to < 0 ? int(text_.size()) : ByteOfCharacter(text_, to);
  selection_ = {std::min(from, to), std::max(from, to)};
}

std::pair<int, int> FakeInPlaceEdit::Selection() const {
  const auto chars = [this](int bytes) {
    return int(Utf8Length(std::string_view(text_).substr(0, std::size_t(bytes))));
  };
  return {chars(selection_.first), chars(selection_.second)};
}

// Takes no limit and runs no edit hook; the caret lands after the inserted bytes.
void FakeInPlaceEdit::ReplaceSelection(std::string_view utf8) {
  text_.replace(std::size_t(selection_.first), std::size_t(selection_.second - selection_.first), utf8);
  const int at = selection_.first + int(utf8.size());
  selection_ = {at, at};
}

void FakeInPlaceEdit::Cut() {
  Copy();
  ReplaceSelection("");
}

void FakeInPlaceEdit::Copy() {
  clipboard = text_.substr(std::size_t(selection_.first), std::size_t(selection_.second - selection_.first));
}

// A set hook replaces the default paste entirely.
void FakeInPlaceEdit::Paste() {
  if (onPaste) {
    onPaste();
  } else {
    ReplaceSelection(clipboard);
  }
}

bool FakeInPlaceCombo::PressKey(uint32_t vk) { return onKeyDown && onKeyDown(vk); }

// An index out of range changes nothing and runs no hook.
void FakeInPlaceCombo::Choose(int index) {
  if (index < 0 || index >= Count()) return;
  selection_ = index;
  if (onSelChange) onSelChange();
}

// With no selection, Text falls back to the typed text.
void FakeInPlaceCombo::ResetContent() {
  items_.clear();
  selection_ = -1;
}

int FakeInPlaceCombo::AddString(std::string_view utf8) {
  items_.emplace_back(utf8);
  return Count() - 1;
}

std::string FakeInPlaceCombo::ItemText(int index) const {
  return index >= 0 && index < Count() ? items_[std::size_t(index)] : std::string();
}

// Unlike Choose, runs no hook; an index out of range clears the selection.
void FakeInPlaceCombo::SetCurSel(int index) { selection_ = index >= 0 && index < Count() ? index : -1; }

}  // namespace vt
