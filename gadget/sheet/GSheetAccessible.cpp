// The accessible table of a sheet (see GSheetAccessible.h).
#include "gadget/sheet/GSheetAccessible.h"

#include <algorithm>
#include <vector>

#include "gadget/CGRoot.h"
#include "gadget/GAccessible.h"
#include "gadget/sheet/CGList.h"
#include "gadget/sheet/CGSColumn.h"
#include "gadget/sheet/CGSDigitals.h"
#include "gadget/sheet/CGSGroup.h"
#include "gadget/sheet/CGSKeyGadget.h"
#include "gadget/sheet/CGSLabels.h"
#include "gadget/sheet/CGSLine.h"
#include "gadget/sheet/CGSheet.h"
#include "gadget/sheet/CGSheetArray.h"
#include "gadget/sheet/GSheetButtons.h"
#include "gadget/sheet/GSheetRecords.h"
#include "platform/gui/StringTable.h"

namespace {

// More lines than these: only the lines in view are read.
constexpr int kAllLinesUpTo = 200;
// Parts of a column's key: its title; a line's cell is the line plus kLinePart. The column itself
// (part 0) stands for no node: the focus on a column is the cell on its focus line, not the title.
constexpr uint64_t kTitlePart = 1;
constexpr uint64_t kLinePart = 16;

// The leaf columns below gadget, in creation order.
void CollectColumns(CGCore* gadget, std::vector<CGSheetArray*>* out) {
  ForEachShownChild(gadget, [&](CGPrimitive* child) {
    const size_t before = out->size();
    CollectColumns(child, out);
    if (out->size() == before && IsKindOfClass(child, GCLASS(CGSheetArray)))
      out->push_back(static_cast<CGSheetArray*>(child));
  });
}

// A column's title as the header draws it: a column of a group whose title stands over its
// columns' titles is read after the group's.
std::string TitleText(CGSheetArray* column, const CGSheet* sheet) {
  std::string text;
  column->GetTitleText(&text);
  for (CGCore* up = column->GetParent(); up && up != sheet; up = up->GetParent()) {
    auto* group = IsKindOfClass(up, GCLASS(CGSGroup)) ? static_cast<CGSGroup*>(up) : nullptr;
    if (!group || !group->m_groupTitle || group->GetTitleRows() < 2) continue;
    std::string over;
    group->GetTitleText(&over);
    if (!over.empty()) text = text.empty() ? over : over + " " + text;
  }
  return text;
}

std::string CellText(CGSheetArray* column, int line) {
  // A value column with alarm boxes draws no text on some lines (no data there).
  if (IsKindOfClass(column, GCLASS(CGSAlarmDigitals)) &&
      !static_cast<CGSAlarmDigitals*>(column)->ShowsText(line))
    return std::string();
  std::string text;
  column->GetLineValueText(line, &text);
  if (text.empty()) column->GetLineText(line, &text);
  // A numbering line header draws its number in its own format ("01"), which holds no text.
  if (text.empty() && IsKindOfClass(column, GCLASS(CGSLine)) && !IsKindOfClass(column, GCLASS(CGSLabelLine)))
    text = static_cast<CGSLine*>(column)->NumberText(line);
  return text;
}

// "no alarm", "alarm %1" (%1: the levels in alarm, "1, 3"), as a screen reader reads a value
// cell's alarm boxes.
constexpr uint32_t kIdsNoAlarm = 5053, kIdsAlarmLevels = 5054;

// The alarm marks a value cell draws beside its value, in words: the levels in alarm, or that none
// is where levels are set up; nothing where the line draws no marks or only marks of levels not
// set up (grey boxes).
std::string AlarmsSaid(CGSheetArray* column, int line) {
  unsigned drawn = 0, on = 0;
  if (!column->GetLineAlarms(line, &drawn, &on) || !drawn) return std::string();
  if (!(on &= drawn)) return vt::LoadString(kIdsNoAlarm);
  std::string levels;
  for (int i = 0; on >> i; ++i)
    if (on & (1u << i)) levels += (levels.empty() ? "" : ", ") + std::to_string(i + 1);
  std::string said = vt::LoadString(kIdsAlarmLevels);
  if (const size_t at = said.find("%1"); at != std::string::npos) said.replace(at, 2, levels);
  return said;
}

vt::AccessNode Cell(CGSheetArray* column, int line, const std::string& title, CGPrimitive* focus) {
  vt::AccessNode cell;
  FillAccessBasics(column, &cell);
  cell.key = AccessKeyOf(column, kLinePart + static_cast<uint64_t>(line));
  column->GetLineRect(line, &cell.bounds);
  // A line scrolled out of the sheet's body is drawn nowhere.
  vt::Rect shown;
  column->GetVisibleRect(&shown);
  MarkAccessOffscreen(&cell, shown);
  const std::string text = CellText(column, line);
  if (IsKindOfClass(column, GCLASS(CGSToggleButtons))) {
    cell.role = vt::AccessRole::CheckBox;
    int checked = 0;
    column->GetLineIntValue(line, &checked);
    cell.state |= vt::kAccessCheckable | (checked ? vt::kAccessChecked : 0u);
    cell.name = text.empty() || text == title ? title : title + " " + text;
    cell.pressable = true;
  } else if (IsKindOfClass(column, GCLASS(CGSCheckLine))) {
    // A line header with a check lamp at its left end, which a click there flips; named by the
    // line (its number beside the lamp).
    cell.role = vt::AccessRole::CheckBox;
    int checked = 0;
    column->GetLineIntValue(line, &checked);
    cell.state |= vt::kAccessCheckable | (checked ? vt::kAccessChecked : 0u);
    cell.bounds.right = std::min(cell.bounds.right, cell.bounds.left + column->GetLineHeight());
    cell.name = text;
    cell.pressable = true;
  } else if (IsKindOfClass(column, GCLASS(CGSPushButtons))) {
    cell.role = vt::AccessRole::PushButton;
    cell.name = text.empty() || text == "..." ? title : text;
    cell.pressable = true;
  } else if (IsKindOfClass(column, GCLASS(CGSComboBoxs))) {
    cell.role = vt::AccessRole::ComboBox;
    cell.name = title;
    cell.value = text;
    cell.pressable = true;
  } else if (IsKindOfClass(column, GCLASS(CGSCyclicLabels))) {
    // A click steps the cell to its next label: a choice among a few, read as a drop-down
    // under its column's title with the label shown as its value.
    cell.role = vt::AccessRole::ComboBox;
    cell.name = title;
    cell.value = text;
    cell.pressable = true;
  } else if (IsKindOfClass(column, GCLASS(CGSColors))) {
    // A click opens the colour chooser for the line.
    cell.role = vt::AccessRole::PushButton;
    cell.name = title;
    cell.pressable = true;
  } else if (IsKindOfClass(column, GCLASS(CGSKeyGadget))) {
    cell.role = vt::AccessRole::Edit;
    cell.name = title;
    cell.value = text;
    cell.pressable = true;
  } else {
    cell.role = vt::AccessRole::Cell;
    cell.name = text;
    cell.description = title;
    if (const std::string alarms = AlarmsSaid(column, line); !alarms.empty())
      cell.description = title.empty() ? alarms : title + ", " + alarms;
    // A line header selects its line when clicked, as the keyboard's stop on it does.
    cell.pressable = IsKindOfClass(column, GCLASS(CGSLine));
  }
  if (cell.pressable) cell.state |= vt::kAccessFocusable;
  if (!column->HasLineState(line, GSTYLE_ENABLED)) cell.state |= vt::kAccessDisabled;
  if (column->IsLineSelected(line)) cell.state |= vt::kAccessSelected;
  cell.state |= vt::kAccessSelectable;
  if (focus == column && column->FocusLine() == line) cell.state |= vt::kAccessFocused;
  return cell;
}

int DescribeSheet(CGPrimitive* gadget, vt::AccessNode* node) {
  auto* sheet = static_cast<CGSheet*>(gadget);
  node->role = vt::AccessRole::Table;
  std::vector<CGSheetArray*> columns;
  CollectColumns(sheet, &columns);
  CGSheetArray* header = sheet->m_lineHeader;
  columns.erase(std::remove(columns.begin(), columns.end(), header), columns.end());
  if (header && !(header->GetEffectiveStyle() & GSTYLE_VISIBLE)) header = nullptr;
  if (header) columns.insert(columns.begin(), header);
  node->rowCount = std::max(sheet->m_lineCount, 0);
  node->columnCount = static_cast<int>(columns.size());
  node->rowHeaderColumn = header ? 0 : -1;
  if (columns.empty()) return GACCESS_NODE;
  CGRoot* root = gadget->GetRootGadget();
  CGPrimitive* focus = root ? AccessFocusGadget(root) : nullptr;

  std::vector<std::string> names;
  for (size_t i = 0; i < columns.size(); ++i) {
    vt::AccessNode title;
    FillAccessBasics(columns[i], &title);
    title.key = AccessKeyOf(columns[i], kTitlePart);
    title.role = vt::AccessRole::ColumnHeader;
    title.column = static_cast<int>(i);
    title.name = TitleText(columns[i], sheet);
    if (sheet->m_columnHeader) {
      vt::Rect strip;
      sheet->m_columnHeader->GetAbsoluteRect(&strip);
      title.bounds.top = strip.top, title.bounds.bottom = strip.bottom;
    } else {
      title.bounds.bottom = title.bounds.top;
    }
    names.push_back(title.name);
    node->children.push_back(std::move(title));
  }

  int first = 0, last = sheet->m_lineCount - 1;
  if (sheet->m_lineCount > kAllLinesUpTo) columns.back()->GetVisibleLines(&first, &last);
  const bool rangeSelected = sheet->m_selectionFirst >= 0;
  const int selectedFrom = std::min(sheet->m_selectionFirst, sheet->m_selectionLast);
  const int selectedTo = std::max(sheet->m_selectionFirst, sheet->m_selectionLast);
  // The selection is a range of lines, selected whole.
  if (rangeSelected)
    for (int line = std::max(selectedFrom, 0); line <= std::min(selectedTo, sheet->m_lineCount - 1); ++line)
      node->selectedRows.push_back(line);
  for (int line = first; line <= last; ++line) {
    const size_t rowStart = node->children.size();
    for (size_t i = 0; i < columns.size(); ++i) {
      if (!columns[i]->HasLineState(line, GSTYLE_VISIBLE)) continue;
      vt::AccessNode cell = Cell(columns[i], line, names[i], focus);
      cell.row = line;
      cell.column = static_cast<int>(i);
      if (rangeSelected && line >= selectedFrom && line <= selectedTo) cell.state |= vt::kAccessSelected;
      node->children.push_back(std::move(cell));
    }
    if (node->children.size() == rowStart) continue;
    // A control under a column without a title, and the line's own header (the keyboard stops
    // on it to select the line), are named by the line: its header's text, else its number.
    std::string lineName = node->children[rowStart].name;
    if (lineName.empty()) lineName = std::to_string(line + 1);
    const auto lineHeader = reinterpret_cast<uintptr_t>(header);
    for (size_t i = rowStart; i < node->children.size(); ++i) {
      vt::AccessNode& cell = node->children[i];
      if ((cell.pressable || (header && cell.key.owner == lineHeader)) && cell.name.empty())
        cell.name = lineName;
    }
  }
  return GACCESS_NODE;
}

int DescribeList(CGPrimitive* gadget, vt::AccessNode* node) {
  auto* list = static_cast<CGList*>(gadget);
  node->role = vt::AccessRole::Table;
  CGListScreen* screen = nullptr;
  for (CGCore* c = list->GetFirstChild(); c && !screen; c = list->NextChild(c))
    if (IsKindOfClass(c, GCLASS(CGListScreen))) screen = static_cast<CGListScreen*>(c);
  if (list->m_header) {
    ForEachShownChild(list->m_header, [&](CGPrimitive* button) {
      vt::AccessNode title;
      FillAccessBasics(button, &title);
      title.role = vt::AccessRole::ColumnHeader;
      title.column = node->columnCount++;
      button->GetText(&title.name);
      title.pressable = true;  // a title sorts the list
      node->children.push_back(std::move(title));
    });
  }
  if (!screen) return GACCESS_NODE;
  const int count = screen->GetRowCount();
  node->rowCount = std::max(count, 0);
  for (int row = 0; row < count; ++row)
    if (screen->IsRowSelected(row)) node->selectedRows.push_back(row);
  int first = 0, last = count - 1;
  if (count > kAllLinesUpTo) screen->GetVisibleRows(&first, &last);
  vt::Rect shown;
  screen->GetVisibleRect(&shown);
  for (int row = first; row <= last; ++row) {
    vt::Rect bounds;
    screen->GetRowRect(row, &bounds);
    const uint32_t state = vt::kAccessSelectable | (screen->IsRowSelected(row) ? vt::kAccessSelected : 0u);
    int column = 0;
    for (const std::string& text : screen->GetRowTexts(row)) {
      vt::AccessNode cell;
      cell.key = AccessKeyOf(
          screen, (kLinePart + static_cast<uint64_t>(row)) << 8 | static_cast<uint64_t>(column + 1));
      cell.role = vt::AccessRole::Cell;
      cell.bounds = bounds;
      cell.name = text;
      cell.state = state;
      // A row scrolled out of the list is drawn nowhere.
      MarkAccessOffscreen(&cell, shown);
      cell.row = row;
      cell.column = column++;
      node->children.push_back(std::move(cell));
    }
    node->columnCount = std::max(node->columnCount, column);
  }
  return GACCESS_NODE;
}

}  // namespace

void InstallSheetAccessible() {
  RegisterAccessDescriber(GCLASS(CGSheet), DescribeSheet);
  RegisterAccessDescriber(GCLASS(CGList), DescribeList);
}
