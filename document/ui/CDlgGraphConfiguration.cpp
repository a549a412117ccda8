// The general display settings dialog and its root (see CDlgGraphConfiguration.h).
#include "document/ui/CDlgGraphConfiguration.h"

#include "document/ui/CDlgSelectGroup.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "gadget/CGGroup.h"
#include "gadget/CGRowColumn.h"
#include "gadget/CGScrollBar.h"
#include "gadget/CGSkPageController.h"
#include "gadget/CGSkPushButton.h"
#include "gadget/CGTextEdit.h"
#include "gadget/sheet/CGSGroup.h"
#include "gadget/sheet/CGSkSLine.h"
#include "gadget/sheet/CGSkSheet.h"
#include "gadget/sheet/GSkSheetColumns.h"
#include "platform/base/Numbers.h"
#include "platform/gui/StringTable.h"
#include "trend/RecordBytes.h"

GADGET_DEFINE_RECORD(CGVTGraphConfigurationRoot, CGVTDialogRoot)
GADGET_DEFINE_RECORD(CGVTSColors, CGSColors)

namespace {

constexpr uint32_t kIdsTitle = 3152, kIdsDelete = 3004, kIdsCancel = 3017, kIdsOk = 3018;
constexpr uint32_t kIdsGroupName = 3116, kIdsTagName = 3117, kIdsYAxis = 3118, kIdsMode = 3119,
                   kIdsType = 3120, kIdsFineness = 3121, kIdsDisplay = 3122, kIdsScale = 3123, kIdsMin = 3124,
                   kIdsMax = 3125, kIdsZone = 3126, kIdsTrip = 3127, kIdsMessage = 3128, kIdsColour = 3129,
                   kIdsCompact = 3130, kIdsDetails = 3131, kIdsLinear = 3132, kIdsLog = 3133, kIdsF = 3134,
                   kIdsE = 3135, kIdsLineHeader = 3136, kIdsTrip1 = 3137;
// Tag column titles indexed by the work copy's nameMode; FillAllPages maps any value outside 0 to
// 2 onto index 0.
constexpr uint32_t kTagTitles[3] = {602, 600, 601};
constexpr uint32_t kFinenessTexts[5] = {3141, 3142, 3143, 3144, 3145};
// Keys parallel to kFinenessTexts: the chosen key is the value FillPage and StorePage move to and
// from the tag's kAxisWord field.
constexpr int kFinenessKeys[5] = {1, 2, 3, 4, 5};
constexpr int kPageHeight = 550, kSheetHeight = 300, kLineHeight = 18, kGroupNameLimit = 32;
constexpr int kRootHeight = 590;

// Fields of the 248-byte saved tag that the dialog shows and edits.
namespace tag {
// Byte offsets into a tag's bytes. The four trip flags are int16 values at 8 + 2i (8 to 15), and
// the four trip values are doubles at 16 + 8i (16 to 47).
constexpr size_t kShown = 0, kTripShown = 8, kTripValue = 16, kColour = 48, kChannel = 52, kLabelMode = 58,
                 kScaleKind = 60, kExponent = 62, kZoom = 64, kAxisWord = 66, kDecimals = 68, kZoneLower = 88,
                 kZoneUpper = 96, kScaleMin = 120, kScaleMax = 128, kMask = 136, kBatch = 144, kName = 160,
                 kNumber = 200, kSegmentIndex = 240, kSegmentCount = 244;
}

struct Widths {
  int line, mode, type, fineness, form, message, colour, page;
};

// The page width is the sum of the seven measured column widths plus a fixed 793. It sizes each
// page and sheet, and the root is 10 wider.
Widths MeasureWidths(vt::DeviceContext* dc) {
  Widths w{};
  w.line = MeasureResourceTextWidth(kIdsLineHeader, dc, 18);
  const uint32_t modes[2] = {kIdsCompact, kIdsDetails}, types[2] = {kIdsLinear, kIdsLog};
  // A cyclic cell draws its choice from a 5-pixel margin and its icon right of it: a square as high
  // as the line inside its frame and inset (6 pixels), with those 8 pixels of frame, inset and gap
  // beside it. Less room puts the icon over the choice's last letter.
  constexpr int kCyclicRoom = 5 + (kLineHeight - 6) + 8;
  w.mode = GetWidestTextWidth(dc, modes, 2, kCyclicRoom);
  w.type = GetWidestTextWidth(dc, types, 2, kCyclicRoom);
  w.fineness = MeasureResourceTextWidth(kIdsFineness, dc, 18);
  w.form = MeasureResourceTextWidth(kIdsDisplay, dc, 18);
  w.message = MeasureResourceTextWidth(kIdsMessage, dc, 18);
  w.colour = MeasureResourceTextWidth(kIdsColour, dc, 20);
  w.page = w.line + w.mode + w.type + w.fineness + w.form + w.message + w.colour + 793;
  return w;
}

// Handlers receive the bytes of a root pointer registered with the callback; memcpy reads them
// back without assuming the data block is aligned for a pointer.
CGVTGraphConfigurationRoot* RootOf(void* data) {
  CGVTGraphConfigurationRoot* root = nullptr;
  std::memcpy(&root, data, sizeof root);
  return root;
}

void OnPageChanged(CGPrimitive*, int, void* data) { RootOf(data)->UpdateDeleteButton(); }
void OnSelection(CGPrimitive*, int, void* data) { RootOf(data)->UpdateDeleteButton(); }
void OnRename(CGPrimitive*, int, void* data) { RootOf(data)->RenameGroup(); }
void OnFormOrZone(CGPrimitive*, int, void* data) { RootOf(data)->ApplyFormAndZones(); }
void OnMessage(CGPrimitive* source, int, void* data) {
  RootOf(data)->ChooseMessageGroups(static_cast<CGSheetArray*>(source)->FocusLine());
}
void OnColourClicked(CGPrimitive* source, int, void* data) {
  RootOf(data)->SelectColourLine(static_cast<CGSheetArray*>(source)->FocusLine());
}
// Order matters. Deleting stores the page's cells into the work copy and shrinks it, the refill
// shows the remaining tags again, and the button update then finds the cleared selection and
// deactivates Delete.
void OnDelete(CGPrimitive*, int, void* data) {
  CGVTGraphConfigurationRoot* root = RootOf(data);
  root->DeleteSelectedTags();
  root->FillCurrentPage();
  root->UpdateDeleteButton();
}
void OnOk(CGPrimitive* source, int, void*) { EndDialogOf(source, 1); }
void OnCancel(CGPrimitive* source, int, void*) { EndDialogOf(source, 2); }

// One group's page: the group name and the sheet of its tags.
void BuildGroupPage(CGTabPage* page, const Widths& w, const CGVTGraphConfigurationRoot* const& self) {
  // &self is the address of the caller's pointer variable, and sizeof self is the size of a
  // pointer, so every handler on this page gets data from which RootOf reads the root.
  auto callback = [&](CGPrimitive* gadget, int code, GEventHandler handler) {
    gadget->AddEventCallback(code, handler, &self, sizeof self);
  };
  // The page stacks top-down: a 30-pixel name row above the sheet, inside a page content height of
  // 520.
  auto* content = new CGRowColumn(page, 0, 0, 0, GSTYLE_ACTIVE, w.page, kPageHeight - 30, 1, 0);
  content->mode = kRowColumnTopDown;
  content->SetBackColor(kDialogBackColor);
  auto* top = new CGGroup(content, 0, 0, 0, GSTYLE_ACTIVE, w.page, 30);
  new CGLabel(top, 10, 5, 100, 20, 0, 1, 0x02000000, kIdsGroupName);
  auto* name = new CGSkText(top, 110, 5, 160, 20, CGVTGraphConfigurationRoot::kGroupNameId, 0x02000000,
                            0x02FFFFFF, kGroupNameLimit);
  // No more than the saved group's name field holds, so that the name kept is the name shown.
  name->SetByteLimit(int(kGraphGroupNameSize) - 1);
  // Every edit of the name renames the current group at once through RenameGroup.
  callback(name, GEVENT_CHANGED, &OnRename);

  auto* sheet = new CGSkSheet(content, 0, 0, w.page, kSheetHeight, CGVTGraphConfigurationRoot::kSheetId,
                              GSTYLE_ACTIVE, 1, 16, 100, kLineHeight);
  auto* vbar = new CGVScrollBar(sheet, 0, 0, 0, GSTYLE_ACTIVE, 16, 16, kLineHeight);
  vbar->Build(1);
  auto* body = new CGSkSheetScreen(sheet, 0, GSTYLE_ACTIVE);
  new CGSkSColumn(sheet, 0, GSTYLE_ACTIVE, 40);
  // The check-icon line column carries kShownId; both a checkbox change and a header click
  // re-evaluate the Delete button through OnSelection.
  auto* lines = new CGSkSCheckIconLine(sheet, w.line);
  lines->SetId(CGVTGraphConfigurationRoot::kShownId);
  callback(lines, GEVENT_CHANGED, &OnSelection);
  callback(lines, GEVENT_HEADER_CLICKED, &OnSelection);

  new CGSkSLabels(body, CGVTGraphConfigurationRoot::kTagId, kIdsTagName, 155, 1);
  auto* axis = new CGSGroup(body, kIdsYAxis);
  const uint32_t modes[2] = {kIdsCompact, kIdsDetails}, types[2] = {kIdsLinear, kIdsLog},
                 forms[2] = {kIdsF, kIdsE};
  new CGSkSCyclicLabels(axis, CGVTGraphConfigurationRoot::kModeId, kIdsMode, w.mode, modes);
  new CGSkSCyclicLabels(axis, CGVTGraphConfigurationRoot::kTypeId, kIdsType, w.type, types);
  new CGSkSComboBoxs(axis, CGVTGraphConfigurationRoot::kFinenessId, kIdsFineness, w.fineness, 5,
                     kFinenessTexts, kFinenessKeys);
  auto* form = new CGSkSCyclicLabels(body, CGVTGraphConfigurationRoot::kFormId, kIdsDisplay, w.form, forms);
  callback(form, GEVENT_CHANGED, &OnFormOrZone);
  auto* scale = new CGSGroup(body, kIdsScale);
  new CGSkSValues(scale, CGVTGraphConfigurationRoot::kScaleMinId, kIdsMin, -1e16, 1e16);
  new CGSkSValues(scale, CGVTGraphConfigurationRoot::kScaleMaxId, kIdsMax, -1e16, 1e16);
  auto* zone = new CGSGroup(body, kIdsZone);
  // Both zone bounds are whole numbers limited to 0 to 100. Each change goes through
  // ApplyFormAndZones, which puts the pair in order again.
  for (int id : {int(CGVTGraphConfigurationRoot::kZoneMinId), int(CGVTGraphConfigurationRoot::kZoneMaxId)}) {
    auto* bound =
        new CGSkSIntValues(zone, id, id == CGVTGraphConfigurationRoot::kZoneMinId ? kIdsMin : kIdsMax);
    bound->SetRange(0, 100);
    callback(bound, GEVENT_CHANGED, &OnFormOrZone);
  }
  auto* trips = new CGSGroup(body, kIdsTrip);
  // The four trip columns take ids kTrip1Id to kTrip1Id + 3 (1089 to 1092), the ids just below
  // kMessageId. Each has a check box and a value that StorePage reads separately.
  for (int i = 0; i < 4; ++i) {
    auto* trip =
        new CGSkSCheckIconValues(trips, CGVTGraphConfigurationRoot::kTrip1Id + i, kIdsTrip1 + uint32_t(i));
    trip->BuildColumns();
  }
  auto* message =
      new CGSkSPushButtons(body, CGVTGraphConfigurationRoot::kMessageId, kIdsMessage, w.message, 2);
  message->SetStyle(GSTYLE_ACTIVE);
  callback(message, GEVENT_CLICKED, &OnMessage);
  auto* colours = new CGVTSColors(body, w.colour);
  colours->SetId(CGVTGraphConfigurationRoot::kColourId);
  colours->SetText(vt::LoadString(kIdsColour));
  callback(colours, GEVENT_CLICKED, &OnColourClicked);
  // A page starts without lines; FillPage sets the count from the group's tags.
  sheet->SetLineCount(0);
}

// Two bounds as the cells show them: whole numbers, the stored value plus 0.05 cut.
int ZoneCell(double stored) { return int(stored + 0.05); }

}  // namespace

namespace vt_ui {

std::string MessageGroupText(uint64_t mask) { return ::MessageGroupText(mask); }

// Example: with mode 0, channel 7, segment index 1 and segment count 3, the text is "CH007(2)". An
// index of -1 or a count of 1 gives just "CH007".
std::string TagColumnText(const SGraphTag& t, int mode) {
  const uint8_t* b = t.bytes.data();
  if (mode == 1) return vt::GetText(b, tag::kName, 40);
  if (mode == 2) return vt::GetText(b, tag::kNumber, 40);
  std::string text = vt::FormatC("CH%03d", vt::GetI32(b, tag::kChannel));
  const int32_t index = vt::GetI32(b, tag::kSegmentIndex), count = vt::GetI32(b, tag::kSegmentCount);
  if (index != -1 && count > 1) text += vt::FormatC("(%d)", index + 1);
  return text;
}

// A reversed pair is swapped and returned as is: 60/40 becomes 40/60. Only an equal pair is pulled
// apart.
void OrderZone(int* lower, int* upper) {
  if (*lower > *upper) std::swap(*lower, *upper);
  if (*lower != *upper) return;
  if (*upper < 100) {
    ++*upper;
    if (*lower > 0) --*lower;
  } else {
    *lower = 99;
  }
}

}  // namespace vt_ui

const SGClassInfo* CGVTSColors::GetClassInfo() const { return GCLASS(CGVTSColors); }

void CGVTSColors::OnLButtonUp(uint32_t flags, int32_t x, int32_t y) {
  // Only a line in the active state announces the click, and it does so before the base class
  // handles the release.
  if (HasLineState(FocusLine(), GSTYLE_ACTIVE)) FireEvent(GEVENT_CLICKED);
  CGSColors::OnLButtonUp(flags, x, y);
}

CGVTGraphConfigurationRoot::CGVTGraphConfigurationRoot(int width, int height)
    : vt::CGVTDialogRoot(width, height) {}

const SGClassInfo* CGVTGraphConfigurationRoot::GetClassInfo() const {
  return GCLASS(CGVTGraphConfigurationRoot);
}

namespace {

// The column that shows a node (a column, or a part of one: a trip's box and value), when it is
// one of the tag sheet's columns.
CGSheetArray* TagSheetColumnOf(const vt::AccessNode& node) {
  // A node with part 0 is never taken as a sheet cell. Otherwise the walk goes up from the owning
  // gadget to the first sheet array whose id lies from kShownId to kColourId, which leaves out the
  // group name edit (kGroupNameId).
  if (node.key.part == 0) return nullptr;
  for (auto* gadget = reinterpret_cast<CGCore*>(node.key.owner); gadget; gadget = gadget->GetParent()) {
    const int id = gadget->GetId();
    if (IsKindOfClass(gadget, GCLASS(CGSheetArray)) && id >= CGVTGraphConfigurationRoot::kShownId &&
        id <= CGVTGraphConfigurationRoot::kColourId)
      return static_cast<CGSheetArray*>(gadget);
  }
  return nullptr;
}

// A table's cells come row after row among its children: each line's cells are named by their
// column and the line's tag.
void NameTagLines(vt::AccessNode* node) {
  // Only tables are renamed; any other node just passes the walk on to its children.
  if (node->role != vt::AccessRole::Table) {
    for (vt::AccessNode& child : node->children) NameTagLines(&child);
    return;
  }
  // The map orders lines by ascending row and keeps child order within a line; cells with a
  // negative row are left out.
  std::map<int, std::vector<vt::AccessNode*>> lines;
  for (vt::AccessNode& cell : node->children)
    if (cell.row >= 0) lines[cell.row].push_back(&cell);
  for (auto& [line, cells] : lines) {
    std::string tag;
    // The tag name is taken from the line's cell in the kTagId column; if several match, the last
    // one wins.
    for (const vt::AccessNode* cell : cells)
      if (CGSheetArray* column = TagSheetColumnOf(*cell);
          column && column->GetId() == CGVTGraphConfigurationRoot::kTagId)
        tag = cell->name;
    // A tag without a name: the line as the sheet reads it.
    if (tag.empty()) tag = cells.front()->name.empty() ? std::to_string(line + 1) : cells.front()->name;
    for (vt::AccessNode* cell : cells) {
      CGSheetArray* column = TagSheetColumnOf(*cell);
      // Only pressable cells that belong to a tag column are renamed; every other cell keeps its
      // name.
      if (!column || !cell->pressable) continue;
      std::string title, group;
      column->GetText(&title);
      if (auto* parent = column->GetParent(); parent && IsKindOfClass(parent, GCLASS(CGSGroup)))
        static_cast<CGPrimitive*>(parent)->GetText(&group);
      // A column titled after its group ("Trip 1" under "Trip") needs the group's title no more.
      std::string name = group.empty() || title.rfind(group, 0) == 0 ? title
                         : title.empty()                             ? group
                                                                     : group + " " + title;
      cell->name = name.empty() ? tag : name + ", " + tag;
    }
  }
}

}  // namespace

void CGVTGraphConfigurationRoot::FinishAccessTree(vt::AccessNode* tree) { NameTagLines(tree); }

CGVTGraphConfigurationRoot* CreateGraphConfigurationRoot(vt::DeviceContext* dc) {
  const Widths w = MeasureWidths(dc);
  // The root is 10 pixels wider than a page and a fixed 590 high.
  auto* root = new CGVTGraphConfigurationRoot(w.page + 10, kRootHeight);
  // The address of this local pointer is what every callback below and in BuildGroupPage
  // registers. RootOf reads the root back from the data that registration hands each handler.
  const CGVTGraphConfigurationRoot* self = root;
  auto callback = [&](CGPrimitive* gadget, int code, GEventHandler handler) {
    gadget->AddEventCallback(code, handler, &self, sizeof self);
  };
  auto* layout = new CGRowColumn(root, 0, 0, 0, GSTYLE_ACTIVE, w.page + 10, kRootHeight, 1, 0);
  layout->mode = kRowColumnTopDown;
  layout->SetBackColor(kDialogBackColor);
  auto* pages = new CGSkPageController(layout, 0, 0, CGVTGraphConfigurationRoot::kPagesId, GSTYLE_ACTIVE,
                                       w.page, kPageHeight, 120);
  pages->CreateTabScrollButtons(1);
  callback(pages, GEVENT_CHANGED, &OnPageChanged);
  // All 50 pages are built up front and kept in pages_, so Page() reaches them by index.
  // FillAllPages then hides the pages that have no group or no tags.
  for (int i = 0; i < CGVTGraphConfigurationRoot::kPageCount; ++i) {
    auto* page = new CGSkTabPage(pages, 0, 24, "");
    root->pages_[std::size_t(i)] = page;
    BuildGroupPage(page, w, self);
  }
  auto* buttons = new CGGroup(layout, 0, 0, 0, GSTYLE_ACTIVE, w.page, 50);
  const struct {
    int x, id;
    uint32_t text;
    GEventHandler handler;
  } row[] = {{w.page - 309, CGVTGraphConfigurationRoot::kDeleteId, kIdsDelete, &OnDelete},
             {w.page - 207, CGVTGraphConfigurationRoot::kOkId, kIdsOk, &OnOk},
             {w.page - 105, CGVTGraphConfigurationRoot::kCancelId, kIdsCancel, &OnCancel}};
  for (const auto& b : row)
    callback(new CGSkPushButton(buttons, b.x, 5, 100, 25, b.id, GSTYLE_ACTIVE, b.text), GEVENT_CLICKED,
             b.handler);
  layout->LayoutTree();
  return root;
}

int CGVTGraphConfigurationRoot::CurrentPage() const {
  int value = 0;
  // Without the page controller, page 0 is reported.
  if (auto* pages = static_cast<CGPrimitive*>(FindById(kPagesId))) pages->GetValue(&value);
  return value;
}

CGSheet* CGVTGraphConfigurationRoot::PageSheet(int page) const {
  CGTabPage* p = Page(page);
  return p ? static_cast<CGSheet*>(p->FindById(kSheetId)) : nullptr;
}

CGSheetArray* CGVTGraphConfigurationRoot::PageColumn(int page, int id) const {
  CGTabPage* p = Page(page);
  return p ? static_cast<CGSheetArray*>(p->FindById(id)) : nullptr;
}

void CGVTGraphConfigurationRoot::Redraw(CGPrimitive* gadget) {
  if (gadget && GetHostWindow()) gadget->Update();
}

void CGVTGraphConfigurationRoot::LoadValues(const SGraphConfiguration& record) {
  // The work copy is created on the first load and reused afterwards; both reports start clean for
  // each load.
  if (!work_) work_ = std::make_unique<SGraphConfiguration>();
  *work_ = record;
  m_messageGroupsChanged = false;
  m_removedGroups = 0;
}

void CGVTGraphConfigurationRoot::FillAllPages() {
  if (!work_) return;
  const int mode = work_->nameMode >= 0 && work_->nameMode <= 2 ? work_->nameMode : 0;
  for (int t = 0; t < kPageCount; ++t) {
    CGTabPage* page = Page(t);
    if (CGSheetArray* tagColumn = PageColumn(t, kTagId)) tagColumn->SetText(vt::LoadString(kTagTitles[mode]));
    // A page is used only when its group exists and has tags. Unused pages get style 0 and keep
    // their old cells.
    const bool used = t < int(work_->groups.size()) && !work_->groups[std::size_t(t)].tags.empty();
    if (!used) {
      page->SetStyle(0);
      continue;
    }
    const std::string name = work_->groups[std::size_t(t)].Name();
    page->SetText(name);
    if (auto* edit = static_cast<CGPrimitive*>(page->FindById(kGroupNameId))) edit->SetText(name);
    page->SetStyle(GSTYLE_ACTIVE);
    FillPage(t);
  }
  if (auto* pages = static_cast<CGPrimitive*>(FindById(kPagesId))) {
    // After each fill the first page is shown again and the tab strip is laid out anew.
    pages->SetValue(0);
    pages->LayoutTree();
  }
}

void CGVTGraphConfigurationRoot::FillPage(int page) {
  CGSheet* sheet = PageSheet(page);
  // The page must have a sheet and a group in the work copy; otherwise nothing is filled.
  if (!work_ || !sheet || page >= int(work_->groups.size())) return;
  const SGraphGroup& group = work_->groups[std::size_t(page)];
  const int n = int(group.tags.size());
  sheet->SetLineCount(n);
  auto column = [&](int id) { return PageColumn(page, id); };
  for (int j = 0; j < n; ++j) {
    const uint8_t* b = group.tags[std::size_t(j)].bytes.data();
    // exponent is 0 or 1, taken from whether the stored int16 is nonzero. The form cell and both
    // value columns all use it.
    const int decimals = vt::GetI32(b, tag::kDecimals), exponent = vt::GetI16(b, tag::kExponent) != 0;
    column(kShownId)->SetLineIntValue(j, b[tag::kShown]);
    column(kTagId)->SetLineText(j, vt_ui::TagColumnText(group.tags[std::size_t(j)], work_->nameMode));
    column(kModeId)->SetLineIntValue(j, vt::GetI16(b, tag::kLabelMode) != 0);
    column(kTypeId)->SetLineIntValue(j, vt::GetI16(b, tag::kScaleKind) != 0);
    column(kFinenessId)->SetLineIntValue(j, vt::GetI16(b, tag::kAxisWord));
    column(kFormId)->SetLineIntValue(j, exponent);
    for (int id : {int(kScaleMinId), int(kScaleMaxId)}) {
      column(id)->SetLineDecimals(j, decimals);
      column(id)->SetLineExponent(j, exponent);
      column(id)->SetLineValue(j, vt::GetF64(b, id == kScaleMinId ? tag::kScaleMin : tag::kScaleMax));
    }
    // ZoneCell cuts after adding 0.05: a stored 49.96 shows as 50, and 49.94 shows as 49.
    column(kZoneMinId)->SetLineIntValue(j, ZoneCell(vt::GetF64(b, tag::kZoneLower)));
    column(kZoneMaxId)->SetLineIntValue(j, ZoneCell(vt::GetF64(b, tag::kZoneUpper)));
    for (int i = 0; i < 4; ++i) {
      CGSheetArray* trip = column(kTrip1Id + i);
      trip->SetLineDecimals(j, decimals);
      trip->SetLineExponent(j, exponent);
      trip->SetLineValue(j, vt::GetF64(b, tag::kTripValue + 8 * size_t(i)));
      trip->SetLineIntValue(j, vt::GetI16(b, tag::kTripShown + 2 * size_t(i)));
    }
    column(kMessageId)->SetLineText(j, vt_ui::MessageGroupText(uint64_t(vt::GetI64(b, tag::kMask))));
    // The colour's 32 bits travel through the cell's int value and back through the uint32_t cast
    // in StorePage.
    column(kColourId)->SetLineIntValue(j, int(vt::GetU32(b, tag::kColour)));
  }
  sheet->LayoutTree();
  Redraw(sheet);
}

void CGVTGraphConfigurationRoot::StorePage(int page) {
  CGSheet* sheet = PageSheet(page);
  if (!work_ || !sheet || page >= int(work_->groups.size())) return;
  SGraphGroup& group = work_->groups[std::size_t(page)];
  auto intOf = [&](int id, int j) {
    int v = 0;
    PageColumn(page, id)->GetLineIntValue(j, &v);
    return v;
  };
  auto valueOf = [&](int id, int j) {
    double v = 0;
    PageColumn(page, id)->GetLineValue(j, &v);
    return v;
  };
  // Only lines present in both the group and the sheet are stored, so a mismatch in count never
  // reads past either.
  const int n = std::min(int(group.tags.size()), sheet->m_lineCount);
  for (int j = 0; j < n; ++j) {
    uint8_t* b = group.tags[std::size_t(j)].bytes.data();
    b[tag::kShown] = intOf(kShownId, j) != 0 ? 1 : 0;
    vt::PutI16(b, tag::kLabelMode, int16_t(intOf(kModeId, j)));
    vt::PutI16(b, tag::kScaleKind, int16_t(intOf(kTypeId, j)));
    vt::PutI16(b, tag::kAxisWord, int16_t(intOf(kFinenessId, j)));
    vt::PutI16(b, tag::kExponent, int16_t(intOf(kFormId, j)));
    const double low = valueOf(kScaleMinId, j), high = valueOf(kScaleMaxId, j);
    // The zoom flag is set only when a scale bound differs exactly from the stored double; an
    // untouched scale leaves kZoom as it was.
    if (low != vt::GetF64(b, tag::kScaleMin) || high != vt::GetF64(b, tag::kScaleMax)) {
      vt::PutF64(b, tag::kScaleMin, low);
      vt::PutF64(b, tag::kScaleMax, high);
      vt::PutI16(b, tag::kZoom, 1);
    }
    // Zone bounds go back as whole-number doubles, so any fraction a stored bound had is lost.
    vt::PutF64(b, tag::kZoneLower, intOf(kZoneMinId, j));
    vt::PutF64(b, tag::kZoneUpper, intOf(kZoneMaxId, j));
    for (int i = 0; i < 4; ++i) {
      vt::PutF64(b, tag::kTripValue + 8 * size_t(i), valueOf(kTrip1Id + i, j));
      vt::PutI16(b, tag::kTripShown + 2 * size_t(i), int16_t(intOf(kTrip1Id + i, j)));
    }
    vt::PutU32(b, tag::kColour, uint32_t(intOf(kColourId, j)));
  }
  // The selected channel must be a shown one when any is shown.
  auto shown = [&](int j) {
    // Byte 0 is kShown.
    return j >= 0 && j < int(group.tags.size()) && group.tags[std::size_t(j)].bytes[0] != 0;
  };
  // A selected channel that is still shown is kept; otherwise the first shown one is taken. When
  // none is shown, groupValue stays unchanged.
  if (!shown(group.groupValue))
    for (int j = 0; j < int(group.tags.size()); ++j)
      if (shown(j)) {
        group.groupValue = j;
        break;
      }
}

void CGVTGraphConfigurationRoot::StoreValues(SGraphConfiguration* record) {
  if (!work_) return;
  for (int i = 0; i < int(work_->groups.size()); ++i) {
    // Group i without tags sets bit i of m_removedGroups and is not stored.
    if (work_->groups[std::size_t(i)].tags.empty())
      m_removedGroups |= uint64_t(1) << i;
    else
      StorePage(i);
  }
  GraphConfigurationHolder out;
  // The caller's record is replaced only when the copy produced a result. The work copy is then
  // dropped, so a second StoreValues does nothing until the next LoadValues.
  CopyGraphConfiguration(out, work_);
  if (record && out) *record = std::move(*out);
  work_.reset();
}

void CGVTGraphConfigurationRoot::UpdateDeleteButton() {
  CGPrimitive* button = Gadget(kDeleteId);
  CGSheet* sheet = PageSheet(CurrentPage());
  if (!button) return;
  // Delete is active only when both selection ends are set and the lower end falls on an existing
  // line.
  const bool on = sheet && sheet->m_selectionFirst >= 0 && sheet->m_selectionLast >= 0 &&
                  std::min(sheet->m_selectionFirst, sheet->m_selectionLast) < sheet->m_lineCount;
  const int style = on ? GSTYLE_ACTIVE : GSTYLE_VISIBLE;
  // An unchanged style skips the restyle and the redraw.
  if (button->GetStyle() == style) return;
  button->SetStyle(style);
  Redraw(button);
}

void CGVTGraphConfigurationRoot::DeleteSelectedTags() {
  const int page = CurrentPage();
  CGSheet* sheet = PageSheet(page);
  if (!work_ || !sheet || page >= int(work_->groups.size())) return;
  // Storing first keeps the cell edits of the surviving lines, which OnDelete's refill would
  // otherwise overwrite from the work copy.
  StorePage(page);
  SGraphGroup& group = work_->groups[std::size_t(page)];
  const int n = int(group.tags.size());
  int a = std::min(sheet->m_selectionFirst, sheet->m_selectionLast);
  int b = std::max(sheet->m_selectionFirst, sheet->m_selectionLast);
  if (a < 0 || a >= n) return;
  b = std::min(b, n - 1);
  group.tags.erase(group.tags.begin() + a, group.tags.begin() + b + 1);
  // The selected channel falls back to 0; StorePage later moves it to a shown channel if one
  // exists.
  group.groupValue = 0;
  sheet->SetSelection(-1, -1);
  // Only the line count changes here; OnDelete refills the cells.
  sheet->SetLineCount(int(group.tags.size()));
}

void CGVTGraphConfigurationRoot::ApplyFormAndZones() {
  const int page = CurrentPage();
  CGSheet* sheet = PageSheet(page);
  if (!work_ || !sheet || page >= int(work_->groups.size())) return;
  SGraphGroup& group = work_->groups[std::size_t(page)];
  // For each line, the six number columns take the exponent form of the form cell, and the zone
  // pair is ordered and written to both the cells and the work copy at once.
  for (int j = 0; j < std::min(sheet->m_lineCount, int(group.tags.size())); ++j) {
    int form = 0, low = 0, high = 0;
    PageColumn(page, kFormId)->GetLineIntValue(j, &form);
    for (int id :
         {int(kScaleMinId), int(kScaleMaxId), int(kTrip1Id), kTrip1Id + 1, kTrip1Id + 2, kTrip1Id + 3})
      PageColumn(page, id)->SetLineExponent(j, form);
    PageColumn(page, kZoneMinId)->GetLineIntValue(j, &low);
    PageColumn(page, kZoneMaxId)->GetLineIntValue(j, &high);
    vt_ui::OrderZone(&low, &high);
    PageColumn(page, kZoneMinId)->SetLineIntValue(j, low);
    PageColumn(page, kZoneMaxId)->SetLineIntValue(j, high);
    uint8_t* b = group.tags[std::size_t(j)].bytes.data();
    vt::PutF64(b, tag::kZoneLower, low);
    vt::PutF64(b, tag::kZoneUpper, high);
  }
  Redraw(sheet);
}

void CGVTGraphConfigurationRoot::RenameGroup() {
  const int page = CurrentPage();
  CGTabPage* p = Page(page);
  if (!work_ || !p || page >= int(work_->groups.size())) return;
  std::string name;
  if (auto* edit = static_cast<CGPrimitive*>(p->FindById(kGroupNameId))) edit->GetText(&name);
  work_->groups[std::size_t(page)].SetName(name);
  // The tab shows the name as the group returns it after SetName, not the raw text typed.
  p->SetText(work_->groups[std::size_t(page)].Name());
  Redraw(static_cast<CGPrimitive*>(FindById(kPagesId)));
}

void CGVTGraphConfigurationRoot::ChooseMessageGroups(int line) {
  const int page = CurrentPage();
  CGSheet* sheet = PageSheet(page);
  if (!work_ || !sheet || page >= int(work_->groups.size())) return;
  SGraphGroup& group = work_->groups[std::size_t(page)];
  if (line < 0 || line >= int(group.tags.size())) return;
  // The line is selected before the dialog opens, so it marks which channel is being edited.
  sheet->SetSelection(line, line);
  uint8_t* b = group.tags[std::size_t(line)].bytes.data();
  const uint64_t old = uint64_t(vt::GetI64(b, tag::kMask));
  vt::DialogWindow* owner = DialogOf(sheet);
  CDlgSelectGroup dialog(owner ? owner->GetSafeHwnd() : vt::WindowHandle{});
  // The 64-bit mask is handed over as its low and high 32-bit halves.
  dialog.m_maskLow = uint32_t(old);
  dialog.m_maskHigh = uint32_t(old >> 32);
  dialog.m_batchId = vt::Guid::FromBytes(b + tag::kBatch);
  // Only an end code of 1, with a root, counts; otherwise the mask stays as it was.
  if (dialog.DoModal() == 1 && dialog.m_root) {
    const uint64_t mask = dialog.m_root->GetSelectedGroups();
    if (mask != old) {
      vt::PutI64(b, tag::kMask, int64_t(mask));
      m_messageGroupsChanged = true;
    }
  }
  // Every line's message text is rewritten, not only the edited line's.
  for (int j = 0; j < int(group.tags.size()); ++j)
    PageColumn(page, kMessageId)
        ->SetLineText(j, vt_ui::MessageGroupText(
                             uint64_t(vt::GetI64(group.tags[std::size_t(j)].bytes.data(), tag::kMask))));
  Redraw(sheet);
}

void CGVTGraphConfigurationRoot::SelectColourLine(int line) {
  CGSheet* sheet = PageSheet(CurrentPage());
  // A line outside the sheet's lines is ignored without changing the selection.
  if (!sheet || line < 0 || line >= sheet->m_lineCount) return;
  sheet->SetSelection(line, line);
  UpdateDeleteButton();
  Redraw(sheet);
}

CDlgGraphConfiguration::CDlgGraphConfiguration(SGraphConfiguration* record)
    : vt::DialogWindow(kTemplateId, 0), m_record(record) {}

CDlgGraphConfiguration::~CDlgGraphConfiguration() {
  // Before it is released, the root is left on its first page with no selection on any page.
  if (m_root) {
    if (auto* pages = static_cast<CGPrimitive*>(m_root->FindById(CGVTGraphConfigurationRoot::kPagesId)))
      pages->SetValue(0);
    for (int t = 0; t < CGVTGraphConfigurationRoot::kPageCount; ++t)
      if (CGSheet* sheet = m_root->PageSheet(t)) sheet->SetSelection(-1, -1);
    m_root->Release();
  }
  m_root = nullptr;
}

bool CDlgGraphConfiguration::OnInitDialog() {
  SetWindowText(vt::LoadString(kIdsTitle));
  if (!m_root)
    m_root = static_cast<CGVTGraphConfigurationRoot*>(TakePooledRoot(GCLASS(CGVTGraphConfigurationRoot)));
  // A new root is built only when the pool has none; the dialog's text context, which is only
  // temporary, is used just for measuring.
  if (!m_root) m_root = CreateGraphConfigurationRoot(vt::DialogTextContext(*this).get());
  // Without a record nothing is loaded; FillAllPages then shows the root's existing work copy, or
  // returns at once if there is none.
  if (m_record) m_root->LoadValues(*m_record);
  m_root->FillAllPages();
  m_root->UpdateDeleteButton();
  m_root->FillCurrentPage();
  AttachRootToDialog(*this, m_root);
  // The wheel over an open cell editor still scrolls the tables, as everywhere else in the
  // dialog.
  SetWheelToHost(true);
  return true;
}

void CDlgGraphConfiguration::StoreValues() {
  // Without a root the caller's record is left untouched.
  if (m_root) m_root->StoreValues(m_record);
}
