// The daylight-saving rule dialog and its root (see CDlgDstConfig.h).
#include "app/dialogs/CDlgDstConfig.h"

#include <utility>

#include "gadget/CGComboBox.h"
#include "gadget/CGGroup.h"
#include "gadget/CGGroupBox.h"
#include "gadget/CGRowColumn.h"
#include "gadget/CGSkPushButton.h"
#include "msgdesk/Msgdesk.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/StringTable.h"

GADGET_DEFINE_RECORD(CGVTDstConfigRoot, CGVTDialogRoot)

namespace {

constexpr uint32_t kIdsTitle = 3223, kIdsStart = 3044, kIdsEnd = 3045;
constexpr uint32_t kIdsNoDst = 3222, kIdsOsDst = 3221, kIdsOwnDst = 3220;
constexpr uint32_t kIdsCancel = 3017, kIdsOk = 3018;
// The message shown when the start row and end row of a rule of its own are identical.
constexpr int kMsgSameStartEnd = 10117;

// One column of the rule: its item texts, the item that sets its width, its two ids, and the part
// of the rule it sets as a screen reader names it after the row's label (the row's label alone
// named all four drop-downs of a row alike).
struct RuleColumn {
  // Item texts are consecutive string ids starting at firstText, as the builder fills them; widest
  // is the sample text whose width sets the column's width.
  uint32_t firstText;
  int items;
  const char* widest;
  int startId, endId;
  uint32_t spokenPart;
};
// The order here is the left-to-right order of the drop-downs in both rows, and the order in which
// StartEqualsEnd compares start with end.
constexpr RuleColumn kColumns[4] = {
    {3046, 12, "DEC", CGVTDstConfigRoot::kStartMonthId, CGVTDstConfigRoot::kEndMonthId, 5087},
    {3089, 5, "1st", CGVTDstConfigRoot::kStartWeeksId, CGVTDstConfigRoot::kEndWeeksId, 5088},
    {3058, 7, "SUN", CGVTDstConfigRoot::kStartWeekId, CGVTDstConfigRoot::kEndWeekId, 5089},
    {3065, 24, "23:00", CGVTDstConfigRoot::kStartHourId, CGVTDstConfigRoot::kEndHourId, 5090},
};

// The label column is measured on the start row's text.
int LabelWidth(vt::DeviceContext* dc) { return MeasureResourceTextWidth(kIdsStart, dc, 14); }
int ComboWidth(vt::DeviceContext* dc, const RuleColumn& c) { return MeasureTextWidth(dc, c.widest, 40); }
// The total width is the label column, plus 30, plus every drop-down column. CreateDstConfigRoot
// uses it as the root's width and sizes the radio box from it.
int ContentWidth(vt::DeviceContext* dc) {
  int w = LabelWidth(dc) + 30;  // room for the group box frame around the rows
  for (const RuleColumn& c : kColumns) w += ComboWidth(dc, c);
  return w;
}

void OnOkClicked(CGPrimitive* source, int, void*) {
  // OK goes through ValidateAndEnd, just as Enter does through OnOK. If the owning dialog is not a
  // CDlgDstConfig, the press does nothing.
  if (auto* dialog = dynamic_cast<CDlgDstConfig*>(DialogOf(source))) dialog->ValidateAndEnd();
}
void OnCancelClicked(CGPrimitive* source, int, void*) { EndDialogOf(source, 2); }

}  // namespace

// The height is fixed at 170: a radio box of 130 at y 5, then the buttons at 140 with a height of
// 25.
CGVTDstConfigRoot::CGVTDstConfigRoot(int width) : vt::CGVTDialogRoot(width, 170) {}

const SGClassInfo* CGVTDstConfigRoot::GetClassInfo() const { return GCLASS(CGVTDstConfigRoot); }

void CGVTDstConfigRoot::FinishAccessTree(vt::AccessNode* tree) {
  // Names both drop-downs of each column, giving eight names in all. A gadget with no
  // accessibility node is left as the tree made it.
  for (const RuleColumn& c : kColumns)
    for (const auto& [id, row] : {std::pair{c.startId, kIdsStart}, std::pair{c.endId, kIdsEnd}})
      if (vt::AccessNode* node = FindAccessNodeOf(tree, static_cast<CGPrimitive*>(FindById(id))))
        node->name = SpokenText(row) + ", " + SpokenText(c.spokenPart);
}

CGVTDstConfigRoot* CreateDstConfigRoot(vt::DeviceContext* dc) {
  const int w = ContentWidth(dc);
  auto* root = new CGVTDstConfigRoot(w);
  // The three choices fit the box's 130: 22 + 22 + 80 plus two gaps of 2 each makes 128.
  auto* box =
      new CGSkRadioBox(root, 5, 5, CGVTDstConfigRoot::kTypeId, GSTYLE_ACTIVE, w - 7, 130, kRowColumnTopDown);
  box->spacing = 2;
  // The first two choices are captions alone; the third holds the two rows of the rule.
  for (uint32_t text : {kIdsNoDst, kIdsOsDst}) {
    auto* choice = new CGSkRadioGroupBox(box, vt::LoadString(text).c_str());
    choice->SetBounds(0, 0, w - 7, 22);
  }
  auto* own = new CGSkRadioGroupBox(box, vt::LoadString(kIdsOwnDst).c_str());
  own->SetBounds(0, 0, w - 7, 80);
  // The two rule rows sit inside the third choice, at y 5 and y 27 in a 50-high group.
  auto* rows = new CGGroup(own, 0, 0, 0, GSTYLE_ACTIVE, w - 15, 50);
  rows->SetBackColor(kDialogBackColor);
  const int labelWidth = LabelWidth(dc);
  for (int row = 0; row < 2; ++row) {
    const int y = row == 0 ? 5 : 27;
    new CGLabel(rows, 10, y, labelWidth, 20, 0, 1, 0x02000000, row == 0 ? kIdsStart : kIdsEnd);
    int x = 10 + labelWidth;
    for (const RuleColumn& c : kColumns) {
      // Sized for the longest column, which has 24 items; no column's items may exceed 24.
      uint32_t ids[24];
      for (int i = 0; i < c.items; ++i) ids[i] = c.firstText + uint32_t(i);
      const int width = ComboWidth(dc, c);
      // Each drop-down is 2 pixels narrower than its column, which leaves a gap before the next
      // one.
      new CGSkComboBox(rows, x, y, width - 2, 20, row == 0 ? c.startId : c.endId, GSTYLE_ACTIVE, c.items, ids,
                       nullptr);
      x += width;
    }
  }
  // Both buttons are right-aligned: OK spans w-215 to w-115, and Cancel spans w-110 to w-10.
  auto* ok = new CGSkPushButton(root, w - 215, 140, 100, 25, CGVTDstConfigRoot::kOkId, GSTYLE_ACTIVE, kIdsOk);
  ok->AddEventCallback(GEVENT_CLICKED, &OnOkClicked, nullptr, 0);
  auto* cancel = new CGSkPushButton(root, w - 110, 140, 100, 25, CGVTDstConfigRoot::kCancelId, GSTYLE_ACTIVE,
                                    kIdsCancel);
  cancel->AddEventCallback(GEVENT_CLICKED, &OnCancelClicked, nullptr, 0);
  // Selects the first choice until LoadValues sets the rule's type.
  box->SetValue(0);
  root->LayoutTree();
  return root;
}

// Returns 0 when no gadget has the id, so a missing drop-down counts as the first item.
int CGVTDstConfigRoot::Value(int id) {
  int v = 0;
  if (auto* g = static_cast<CGPrimitive*>(FindById(id))) g->GetValue(&v);
  return v;
}

void CGVTDstConfigRoot::LoadValues(const SDstRule& rule) {
  // The start row holds the summer fields and the end row holds the winter fields. Pairs whose
  // gadget is missing are skipped.
  const std::pair<int, int32_t> values[] = {{kTypeId, rule.type},
                                            {kStartMonthId, rule.summerMonth},
                                            {kEndMonthId, rule.winterMonth},
                                            {kStartWeeksId, rule.summerWeeks},
                                            {kEndWeeksId, rule.winterWeeks},
                                            {kStartWeekId, rule.summerWeek},
                                            {kEndWeekId, rule.winterWeek},
                                            {kStartHourId, rule.summerHour},
                                            {kEndHourId, rule.winterHour}};
  for (const auto& [id, v] : values)
    if (auto* g = static_cast<CGPrimitive*>(FindById(id))) g->SetValue(v);
}

void CGVTDstConfigRoot::StoreValues(SDstRule* rule) {
  rule->type = Value(kTypeId);
  rule->summerMonth = Value(kStartMonthId);
  rule->winterMonth = Value(kEndMonthId);
  rule->summerWeeks = Value(kStartWeeksId);
  rule->winterWeeks = Value(kEndWeeksId);
  rule->summerWeek = Value(kStartWeekId);
  rule->winterWeek = Value(kEndWeekId);
  rule->summerHour = Value(kStartHourId);
  rule->winterHour = Value(kEndHourId);
}

// Only type 2, the third choice, is checked. For example, if both rows read 2, 4, 0, 1 in month,
// occurrence, weekday and hour, the result is true; if they differ in any one column, it is false.
bool CGVTDstConfigRoot::StartEqualsEnd() {
  if (Value(kTypeId) != 2) return false;
  for (const RuleColumn& c : kColumns)
    if (Value(c.startId) != Value(c.endId)) return false;
  return true;
}

CDlgDstConfig::CDlgDstConfig(vt::WindowHandle parent, SDstRule* rule)
    : vt::DialogWindow(kTemplateId, parent), m_rule(rule) {}

CDlgDstConfig::~CDlgDstConfig() {
  if (m_root) m_root->Release();
  m_root = nullptr;
}

bool CDlgDstConfig::OnInitDialog() {
  SetWindowText(vt::LoadString(kIdsTitle));
  // The pool is tried first. LoadValues then overwrites the pooled values only when a rule was
  // given.
  if (!m_root) m_root = static_cast<CGVTDstConfigRoot*>(TakePooledRoot(GCLASS(CGVTDstConfigRoot)));
  if (!m_root) m_root = CreateDstConfigRoot(vt::DialogTextContext(*this).get());
  if (m_rule) m_root->LoadValues(*m_rule);
  AttachRootToDialog(*this, m_root);
  return true;
}

void CDlgDstConfig::StoreValues() {
  if (m_root && m_rule) m_root->StoreValues(m_rule);
}

void CDlgDstConfig::ValidateAndEnd() {
  // A refused rule shows the message and keeps the dialog open. Without a root, the dialog ends
  // with OK unchecked.
  if (m_root && m_root->StartEqualsEnd()) {
    DisplayMessage(GetSafeHwnd(), kMsgSameStartEnd, vt::kMbOk);
    return;
  }
  EndDialog(1);
}
