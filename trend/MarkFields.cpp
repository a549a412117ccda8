// The mark fields' ways to and from the exchange record (see MarkFields.h).
#include "trend/MarkFields.h"

#include <cstring>

#include "trend/RecordBytes.h"

namespace vt {

namespace {

std::string_view FieldView(const char* field, std::size_t size) {
  return std::string_view(field, strnlen(field, size));
}

// An empty field is left as the cleared record has it (an empty text may have no bytes at all).
void PutField(char* field, std::string_view text) {
  if (!text.empty()) std::memcpy(field, text.data(), text.size());
}

}  // namespace

MarkFields MarkFieldsOf(const SNgMarkData& r) {
  MarkFields f;
  f.id = r.id;
  f.markKind = r.markKind;
  f.groupMask = r.groupMask;
  f.time = r.time;
  f.colour = r.colour;
  f.noteCount = r.noteCount;
  f.noteKind = r.note.kind;
  f.notePosition = r.note.position;
  f.noteValue = r.note.value;
  f.label = FieldView(r.label, sizeof r.label);
  f.title = FieldView(r.note.title, sizeof r.note.title);
  f.comment = FieldView(r.note.comment, sizeof r.note.comment);
  return f;
}

void MarkFieldsToRecord(const MarkFields& f, SNgMarkData* r) {
  *r = SNgMarkData{};
  r->id = f.id;
  r->markKind = f.markKind;
  r->groupMask = f.groupMask;
  r->time = f.time;
  r->colour = f.colour;
  r->noteCount = f.noteCount;
  r->note.kind = f.noteKind;
  r->note.position = f.notePosition;
  r->note.value = f.noteValue;
  PutField(r->label, LabelFieldView(f.label));
  PutField(r->note.title, TitleFieldView(f.title));
  PutField(r->note.comment, CommentFieldView(f.comment));
}

std::string_view LabelFieldView(std::string_view label) {
  return TextFieldView(label, sizeof(SNgMarkData::label));
}

std::string_view TitleFieldView(std::string_view title) {
  return TextFieldView(title, sizeof(SNgMarkNote::title));
}

std::string_view CommentFieldView(std::string_view comment) {
  return TextFieldView(comment, sizeof(SNgMarkNote::comment));
}

}  // namespace vt
