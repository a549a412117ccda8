// The message-group dialog, its root and the mask's bits and text (see CDlgSelectGroup.h).
#include "document/ui/CDlgSelectGroup.h"

#include "gadget/CGSkPushButton.h"
#include "gadget/CGSkVScrollBar.h"
#include "gadget/sheet/CGSkSheet.h"
#include "gadget/sheet/GSkSheetColumns.h"
#include "platform/gui/StringTable.h"
#include "store/CVTBatchCache.h"

// Registers CGVTSelectGroupRoot with CGVTDialogRoot as its base. GetClassInfo returns that record,
// and OnInitDialog uses it to ask the pool for a root of this class.
GADGET_DEFINE_RECORD(CGVTSelectGroupRoot, CGVTDialogRoot)

namespace {

constexpr uint32_t kIdsTitle = 3155, kIdsAllGroups = 3106, kIdsAll = 3154, kIdsNo = 3094;
constexpr uint32_t kIdsOk = 3018, kIdsCancel = 3017;
constexpr int kWidth = 481, kHeight = 196, kSheetHeight = 162, kLines = 10, kLineHeight = 16,
              kColumnWidth = 120;

// OK ends the dialog with 1 and Cancel with 2. If no dialog hosts the button, EndDialogOf returns
// false and the click does nothing.
void OnOkClicked(CGPrimitive* source, int, void*) { EndDialogOf(source, 1); }
void OnCancelClicked(CGPrimitive* source, int, void*) { EndDialogOf(source, 2); }

}  // namespace

uint64_t MessageGroupBit(int group) {
  // Group 1 is bit 0 and group 60 is bit 59. A group of 0, a negative group or 61 and up gives 0,
  // so that group sets and tests no bit.
  return group >= 1 && group <= kMessageGroupMax ? uint64_t(1) << (group - 1) : 0;
}

uint64_t MessageGroupCellBit(int cell) {
  // Cell 0 is the "all groups" cell and maps to bit 60, not to group 0. Cells 1 to 39 map to
  // groups 1 to 39. Any other cell gives 0.
  if (cell == 0) return uint64_t(1) << kMessageGroupAllBit;
  return cell > 0 && cell < kMessageGroupCells ? MessageGroupBit(cell) : 0;
}

std::string MessageGroupText(uint64_t mask) {
  std::string text;
  if (mask & (uint64_t(1) << kMessageGroupAllBit)) text = vt::LoadString(kIdsAll);
  // Group numbers are appended in ascending order with commas. For mask bits 0 and 2 the text is
  // "1,3". If bit 60 is also set, the numbers follow the all-groups text after a comma.
  for (int bit = 0; bit < kMessageGroupMax; ++bit)
    if (mask & (uint64_t(1) << bit)) text += (text.empty() ? "" : ",") + std::to_string(bit + 1);
  return text.empty() ? vt::LoadString(kIdsNo) : text;
}

CGVTSelectGroupRoot::CGVTSelectGroupRoot() : vt::CGVTDialogRoot(kWidth, kHeight) {}

const SGClassInfo* CGVTSelectGroupRoot::GetClassInfo() const { return GCLASS(CGVTSelectGroupRoot); }

CGVTSelectGroupRoot* CreateSelectGroupRoot() {
  auto* root = new CGVTSelectGroupRoot;
  auto* sheet = new CGSkSheet(root, 0, 0, kWidth, kSheetHeight, CGVTSelectGroupRoot::kSheetId, GSTYLE_ACTIVE,
                              1, 16, kLines, kLineHeight);
  (new CGSkVScrollBar(sheet, 0, 0, 0, GSTYLE_ACTIVE, 16, 16, kLineHeight))->Build(1);
  (new CGSkHScrollBar(sheet, 0, 0, 0, GSTYLE_ACTIVE, 16, 16, 16))->Build(1);
  auto* body = new CGSkSheetScreen(sheet, 0, GSTYLE_ACTIVE);
  // Makes four toggle columns of 120 pixels, which fit the 481-pixel sheet. Their ids run on from
  // kFirstColumnId, which is how CellColumn finds cell e in column e % 4.
  for (int k = 0; k < 4; ++k)
    new CGSkSTogLabelButtons(body, CGVTSelectGroupRoot::kFirstColumnId + k, 0, kColumnWidth, 1, nullptr);
  sheet->SetLineCount(kLines);
  (new CGSkPushButton(root, 274, kSheetHeight + 5, 100, 25, CGVTSelectGroupRoot::kOkId, GSTYLE_ACTIVE,
                      kIdsOk))
      ->AddEventCallback(GEVENT_CLICKED, &OnOkClicked, nullptr, 0);
  (new CGSkPushButton(root, 376, kSheetHeight + 5, 100, 25, CGVTSelectGroupRoot::kCancelId, GSTYLE_ACTIVE,
                      kIdsCancel))
      ->AddEventCallback(GEVENT_CLICKED, &OnCancelClicked, nullptr, 0);
  // Lays out the finished tree once before the root is returned, so the root is complete before a
  // dialog attaches it.
  root->LayoutTree();
  return root;
}

CGSheetArray* CGVTSelectGroupRoot::CellColumn(int cell) const {
  return static_cast<CGSheetArray*>(FindById(kFirstColumnId + cell % 4));
}

bool CGVTSelectGroupRoot::IsToggled(int cell) const {
  int v = 0;
  // A cell with no column reads as off.
  if (CGSheetArray* c = CellColumn(cell)) c->GetLineIntValue(CellLine(cell), &v);
  return v != 0;
}

void CGVTSelectGroupRoot::SetToggled(int cell, bool on) {
  if (CGSheetArray* c = CellColumn(cell)) c->SetLineIntValue(CellLine(cell), on ? 1 : 0);
}

bool CGVTSelectGroupRoot::IsCellActive(int cell) const {
  CGSheetArray* c = CellColumn(cell);
  return c && c->HasLineState(CellLine(cell), GSTYLE_ACTIVE);
}

std::string CGVTSelectGroupRoot::CellText(int cell) const {
  std::string text;
  if (auto* c = dynamic_cast<CGSTogLabelButtons*>(CellColumn(cell))) c->GetLineText(CellLine(cell), &text);
  return text;
}

void CGVTSelectGroupRoot::LoadSelectGroupValues(uint64_t mask, const vt::Guid& batchId) {
  m_mask = mask;
  std::string names[kMessageGroupCells];
  bool inUse[kMessageGroupCells] = {};
  names[0] = vt::LoadString(kIdsAllGroups);
  inUse[0] = true;
  int n = 0;
  // If the batch cannot be acquired, n stays 0 and only the all-groups cell is filled. An acquired
  // batch is released after its groups are read.
  if (CVTBatch* batch = CVTBatchCache::Instance().Acquire(batchId)) {
    // Caps n at 39, the last group cell. Cell e shows group e, so groups 40 to 60 get no cell.
    n = std::min(batch->GetGroupCount(), kMessageGroupCells - 1);
    for (int g = 1; g <= n; ++g) {
      int channels = 0, used = 0;
      // A nonzero return from GetGroupInfo is treated like an unused group. Such a group's cell is
      // inactive and its name is cleared.
      if (batch->GetGroupInfo(g, &names[g], &channels, &used) != 0) used = 0;
      inUse[g] = used != 0;
      if (!inUse[g]) names[g].clear();
    }
    CVTBatchCache::Instance().Release(batch);
  }
  for (int e = 0; e < kMessageGroupCells; ++e) {
    CGSheetArray* column = CellColumn(e);
    if (!column) continue;
    const int line = CellLine(e);
    // Cell 0 always has e <= n and inUse[0] set, so it is always active and named. A cell past n
    // is inactive, blank and off. An unused group's cell within n can still be toggled on if its
    // bit is set in mask.
    column->SetLineState(line, e <= n && inUse[e] ? GSTYLE_ACTIVE : 0);
    column->SetLineText(line, e <= n ? names[e] : std::string());
    SetToggled(e, e <= n && (mask & MessageGroupCellBit(e)) != 0);
  }
}

uint64_t CGVTSelectGroupRoot::GetSelectedGroups() {
  uint64_t mask = 0;
  // Builds the mask from the 40 cells only. Bits of groups 40 to 59 in the old mask are therefore
  // not carried over.
  for (int e = 0; e < kMessageGroupCells; ++e)
    if (IsToggled(e)) mask |= MessageGroupCellBit(e);
  m_mask = mask;
  return mask;
}

CDlgSelectGroup::CDlgSelectGroup(vt::WindowHandle parent) : vt::DialogWindow(kTemplateId, parent) {}

CDlgSelectGroup::~CDlgSelectGroup() {
  if (m_root) m_root->Release();
  m_root = nullptr;
}

bool CDlgSelectGroup::OnInitDialog() {
  SetWindowText(vt::LoadString(kIdsTitle));
  // Reuses a pooled root if there is one, and otherwise builds a new one. In either case the
  // values are reloaded at every opening.
  if (!m_root) m_root = static_cast<CGVTSelectGroupRoot*>(TakePooledRoot(GCLASS(CGVTSelectGroupRoot)));
  if (!m_root) m_root = CreateSelectGroupRoot();
  // Joins the two 32-bit halves into one mask. For example, m_maskHigh = 0x10000000 sets bit 60,
  // which toggles the all-groups cell.
  m_root->LoadSelectGroupValues((uint64_t(m_maskHigh) << 32) | m_maskLow, m_batchId);
  AttachRootToDialog(*this, m_root);
  return true;
}
