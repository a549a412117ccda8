// The print settings dialog and its root (see CDlgPrintConfig.h).
#include "document/ui/CDlgPrintConfig.h"

#include "gadget/CGComboBox.h"
#include "gadget/CGLabel.h"
#include "gadget/CGRootMaster.h"
#include "gadget/CGSkPushButton.h"
#include "gadget/CGTextEdit.h"
#include "gadget/GText.h"
#include "platform/gui/HostWindow.h"
#include "platform/gui/StringTable.h"

GADGET_DEFINE_RECORD(CGVTPrintConfigRoot, CGSkRoot)

namespace {

constexpr uint32_t kIdsTitle = 3180, kIdsOk = 3018, kIdsCancel = 3017, kIdsHours = 3248;
constexpr uint32_t kLabels[] = {3172, 3129, 3108, 3173, 3208, 3209};
constexpr uint32_t kWidest[] = {101, 3174, 3107, 3179};
constexpr uint32_t kRanges[] = {101, 102};
constexpr uint32_t kColours[] = {3174};
constexpr uint32_t kGroups[] = {3107};
constexpr uint32_t kSpans[] = {3181, 3176, 3177, 3178, 3179, 3247};
constexpr uint32_t kThicknesses[] = {3210, 3211, 3212, 3213, 3214};

// A missing gadget reads as 0, so StoreValues writes 0 for it.
int Value(CGVTPrintConfigRoot* root, int id) {
  int v = 0;
  if (CGPrimitive* g = root->Gadget(id)) g->GetValue(&v);
  return v;
}

void OnOkClicked(CGPrimitive* source, int, void*) {
  if (auto* dialog = dynamic_cast<CDlgPrintConfig*>(DialogOf(source))) dialog->StoreAndEnd();
}
void OnCancelClicked(CGPrimitive* source, int, void*) { EndDialogOf(source, 2); }
// The callback receives only the combo, so it finds the root and checks its class before enabling
// or disabling the hours box.
void OnSpanChanged(CGPrimitive* source, int, void*) {
  CGRoot* root = source ? source->GetRootGadget() : nullptr;
  if (root && IsKindOfClass(root, GCLASS(CGVTPrintConfigRoot)))
    static_cast<CGVTPrintConfigRoot*>(root)->UpdateHoursBox();
}

}  // namespace

CGVTPrintConfigRoot::CGVTPrintConfigRoot(int width, int height) : CGSkRoot(g_rootMaster, nullptr, 1) {
  SetOpaque(1);
  SetBackColor(kDialogBackColor);
  SetSize(width, height);
}

const SGClassInfo* CGVTPrintConfigRoot::GetClassInfo() const { return GCLASS(CGVTPrintConfigRoot); }

CGVTPrintConfigRoot* CreatePrintConfigRoot(vt::DeviceContext* dc) {
  // The label column (a) and combo column (b) are each as wide as the widest of their texts;
  // labels sit at 5 and controls at a + 5, leaving 5 on the right, so a = 80 and b = 120 give
  // width 210 with combos at 85..205.
  const int a = GetWidestTextWidth(dc, kLabels, int(std::size(kLabels)), 30);
  const int b = GetWidestTextWidth(dc, kWidest, int(std::size(kWidest)), 70);
  const int width = a + b + 10;
  auto* root = new CGVTPrintConfigRoot(width, 180);
  const int x = a + 5;
  auto label = [&](int y, uint32_t text) { new CGLabel(root, 5, y, a, 18, 0, kAlignLeft, 0x02000000, text); };
  auto combo = [&](int y, int id, const uint32_t* items, int count, int style) {
    return new CGSkComboBox(root, x, y, b, 18, id, style, count, items, nullptr);
  };
  label(5, kLabels[0]);
  combo(5, CGVTPrintConfigRoot::kRangeId, kRanges, 2, GSTYLE_ACTIVE);
  label(25, kLabels[1]);
  // The colour combo and the id-0 group combo only show a single item; the group combo is never
  // found by Gadget and so is neither loaded nor stored, and its value is set to 0 here to show
  // its item.
  combo(25, CGVTPrintConfigRoot::kColourId, kColours, 1, GSTYLE_VISIBLE);
  label(45, kLabels[2]);
  combo(45, 0, kGroups, 1, GSTYLE_VISIBLE)->SetValue(0);
  label(65, kLabels[3]);
  combo(65, CGVTPrintConfigRoot::kSpanId, kSpans, 6, GSTYLE_ACTIVE)
      ->AddEventCallback(GEVENT_CHANGED, &OnSpanChanged, nullptr, 0);
  // The hours box accepts 1..1000; its caption starts 5 pixels after the 35-wide box and fills the
  // rest of column b.
  new CGSkIntValue(root, x, 85, 35, 18, CGVTPrintConfigRoot::kHoursId, GSTYLE_ACTIVE, 0x02000000, 0x02FFFFFF,
                   1, 1000, 1, 4);
  new CGLabel(root, x + 40, 85, b - 40, 18, 0, kAlignLeft, 0x02000000, kIdsHours);
  label(105, kLabels[4]);
  combo(105, CGVTPrintConfigRoot::kThicknessId, kThicknesses, 5, GSTYLE_ACTIVE);
  label(125, kLabels[5]);
  // The box takes no more than the comment's field holds, so that what OK stores is what it shows.
  (new CGSkText(root, x, 125, b, 20, CGVTPrintConfigRoot::kCommentId, 0x02000000, kDialogBackColor,
                CGVTPrintConfigRoot::kCommentChars))
      ->SetByteLimit(int(kPrintCommentBytes) - 1);
  (new CGSkPushButton(root, width - 167, 154, 80, 22, CGVTPrintConfigRoot::kOkId, GSTYLE_ACTIVE, kIdsOk))
      ->AddEventCallback(GEVENT_CLICKED, &OnOkClicked, nullptr, 0);
  (new CGSkPushButton(root, width - 85, 154, 80, 22, CGVTPrintConfigRoot::kCancelId, GSTYLE_ACTIVE,
                      kIdsCancel))
      ->AddEventCallback(GEVENT_CLICKED, &OnCancelClicked, nullptr, 0);
  root->LayoutTree();
  return root;
}

void CGVTPrintConfigRoot::LoadValues(const vt::SPrintSettings& block) {
  const std::pair<int, int> values[] = {{kRangeId, block.range},
                                        {kColourId, block.colour},
                                        {kSpanId, block.pageSpan},
                                        {kThicknessId, block.thickness},
                                        {kHoursId, block.hoursPerPage}};
  // Only gadgets that are found get a value; any missing one is skipped.
  for (const auto& [id, v] : values)
    if (CGPrimitive* g = Gadget(id)) g->SetValue(v);
  if (CGPrimitive* g = Gadget(kCommentId)) g->SetText(block.comment);
  // Run after the span is loaded, because the span decides the hours box's style, and a reused
  // root would otherwise keep the previous opening's style.
  UpdateHoursBox();
}

void CGVTPrintConfigRoot::StoreValues(vt::SPrintSettings* block) {
  // Commits any value still in an in-place editor before reading.
  CloseInPlaceEditors();
  // The four combo values are narrowed to int16_t, while hoursPerPage is stored as a full int.
  block->range = int16_t(Value(this, kRangeId));
  block->colour = int16_t(Value(this, kColourId));
  block->pageSpan = int16_t(Value(this, kSpanId));
  block->thickness = int16_t(Value(this, kThicknessId));
  block->hoursPerPage = Value(this, kHoursId);
  std::string comment;
  if (CGPrimitive* g = Gadget(kCommentId)) g->GetText(&comment);
  block->comment = comment;
}

void CGVTPrintConfigRoot::UpdateHoursBox() {
  CGPrimitive* hours = Gadget(kHoursId);
  if (!hours) return;
  // The box is active only while the span equals kSpanSetFreely (5); every other span leaves it
  // visible but unusable.
  hours->SetStyle(Value(this, kSpanId) == kSpanSetFreely ? GSTYLE_ACTIVE : GSTYLE_VISIBLE);
  // Redraws only once the root has a host window, so the call from LoadValues before attachment
  // draws nothing.
  if (GetHostWindow()) Redraw();
}

CDlgPrintConfig::CDlgPrintConfig(vt::WindowHandle parent, const vt::SPrintSettings& block)
    : vt::DialogWindow(kTemplateId, parent), m_block(block) {}

CDlgPrintConfig::~CDlgPrintConfig() {
  if (m_root) m_root->Release();
  m_root = nullptr;
}

bool CDlgPrintConfig::OnInitDialog() {
  SetWindowText(vt::LoadString(kIdsTitle));
  if (!m_root) m_root = static_cast<CGVTPrintConfigRoot*>(TakePooledRoot(GCLASS(CGVTPrintConfigRoot)));
  if (!m_root) {
    vt::DeviceContext* dc = Host() ? Host()->GetDC() : nullptr;
    m_root = CreatePrintConfigRoot(dc);
    if (dc) Host()->ReleaseDC(dc);
  }
  // Reloaded at every opening, so a pooled root shows this dialog's copy rather than the last
  // values stored.
  m_root->LoadValues(m_block);
  AttachRootToDialog(*this, m_root);
  return true;
}

void CDlgPrintConfig::StoreAndEnd() {
  // Even without a root the dialog ends with 1, and m_block stays as passed in.
  if (m_root) m_root->StoreValues(&m_block);
  EndDialog(1);
}
