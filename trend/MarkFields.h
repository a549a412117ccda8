// MarkFields: a mark's fields as its exchange record (SNgMarkData) carries them, its texts viewed
// where their holder keeps them rather than copied into the record's fixed fields. A load hands
// the trend panel a million marks: writing each into a 392-byte record (its texts copied and the
// rest of the fields zeroed) only for the panel to read them back cost more than the panel's own
// keeping of the mark. The texts are cut as the record's fields cut them, so a mark taken either
// way is the same mark.
#pragma once
#include <cstdint>
#include <string_view>

#include "recorder/PreciseTime.h"
#include "trend/MarkRecords.h"

namespace vt {

struct MarkFields {
  int32_t id = 0;
  int32_t markKind = 0;  // NG_MARK_SHAPE
  uint64_t groupMask = 0;
  PreciseTime time;
  uint32_t colour = 0;
  int32_t noteCount = 0;  // the note's fields count only when it is 1 or more
  int16_t noteKind = 0;
  int32_t notePosition = 0;
  double noteValue = 0;
  // Each as its record field holds it (see TextFieldView), and valid while the caller keeps it.
  std::string_view label, title, comment;
};

// The texts of a record's fields (up to each field's NUL) and its other fields.
MarkFields MarkFieldsOf(const SNgMarkData& record);
// The record of the fields; its texts as CopyTextField would write each into its field.
void MarkFieldsToRecord(const MarkFields& fields, SNgMarkData* record);
// The views of a mark's texts as a record's fields hold them, each cut by TextFieldView.
std::string_view LabelFieldView(std::string_view label);
std::string_view TitleFieldView(std::string_view title);
std::string_view CommentFieldView(std::string_view comment);

}  // namespace vt
