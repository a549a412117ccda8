// The display-default dialog and its root (see CDlgDefaultCnf.h).
#include "app/dialogs/CDlgDefaultCnf.h"

#include <algorithm>

#include "gadget/CGColorButton.h"
#include "gadget/CGComboBox.h"
#include "gadget/CGSkPushButton.h"
#include "platform/gui/StringTable.h"

GADGET_DEFINE_RECORD(CGVTDefaultConfigRoot, CGVTDialogRoot)

namespace {

constexpr uint32_t kIdsTitle = 3260, kIdsCancel = 3017, kIdsOk = 3018;
// Row labels in row order: the two colour rows come first, then one label for each entry of
// kChoices.
constexpr uint32_t kLabels[7] = {3157, 3158, 3237, 3238, 3239, 3240, 3241};

// A choice row: its id, item texts and item values.
struct ChoiceRow {
  // Only the first items entries of texts and values are used; a two-item row leaves its third
  // slot at zero.
  int id;
  int items;
  uint32_t texts[3];
  int values[3];
};
constexpr ChoiceRow kChoices[5] = {
    {CGVTDefaultConfigRoot::kTagDisplayId, 3, {602, 600, 601}, {0, 1, 2}},
    {CGVTDefaultConfigRoot::kWaveThickId, 3, {3242, 3243, 3244}, {1, 3, 5}},
    {CGVTDefaultConfigRoot::kCursorDispId, 2, {3104, 3105, 0}, {0, 1, 0}},
    {CGVTDefaultConfigRoot::kCursorTransId, 2, {3245, 3246, 0}, {0, 1, 0}},
    {CGVTDefaultConfigRoot::kCellValueId, 2, {3252, 3253, 0}, {0, 1, 0}},
};

// The dialog ends with 1 for OK and 2 for Cancel; the record is written only when the command
// later calls StoreValues.
void OnOkClicked(CGPrimitive* source, int, void*) { EndDialogOf(source, 1); }
void OnCancelClicked(CGPrimitive* source, int, void*) { EndDialogOf(source, 2); }

}  // namespace

CGVTDefaultConfigRoot::CGVTDefaultConfigRoot(int width, int height) : vt::CGVTDialogRoot(width, height) {}

const SGClassInfo* CGVTDefaultConfigRoot::GetClassInfo() const { return GCLASS(CGVTDefaultConfigRoot); }

CGVTDefaultConfigRoot* CreateDefaultConfigRoot(vt::DeviceContext* dc) {
  // Both the label column and the control column are a wide, plus margins, and the dialog is never
  // narrower than 190. For example, a = 60 gives 2·60+30 = 150, so w = 190; a = 100 gives w = 230.
  // The controls start at a+15 and end at 2a+15.
  const int a = GetWidestTextWidth(dc, kLabels, 7, 20), w = std::max(190, 2 * a + 30);
  auto* root = new CGVTDefaultConfigRoot(w, 215);
  for (int row = 0; row < 7; ++row) {
    // Rows are 25 apart starting at 7, so the last row (row 6) is at y = 157, which leaves room
    // for the buttons at 187 inside the height of 215.
    const int y = 7 + 25 * row;
    new CGLabel(root, 10, y, a, 20, 0, 1, 0x02000000, kLabels[row]);
    if (row < 2) {
      auto* button = new CGColorButton(
          root, a + 15, y,
          row == 0 ? CGVTDefaultConfigRoot::kGridColorId : CGVTDefaultConfigRoot::kBackColorId, GSTYLE_ACTIVE,
          a, 20);
      // A click opens the colour chooser; the picked colour becomes the button's.
      button->AddEventCallback(GEVENT_CLICKED, &CGColorButton::OpenColorDialog, nullptr, 0);
    } else {
      // Rows 2 to 6 take kChoices[0] to kChoices[4], so the order of kChoices must match the order
      // of kLabels after the two colour rows.
      const ChoiceRow& c = kChoices[row - 2];
      new CGSkComboBox(root, a + 15, y, a, 20, c.id, GSTYLE_ACTIVE, c.items, c.texts, c.values);
    }
  }
  // Both buttons are 80 wide and right-aligned: OK spans w-175 to w-95, and Cancel spans w-90 to
  // w-10, leaving a 5-pixel gap and a 10-pixel margin.
  auto* ok =
      new CGSkPushButton(root, w - 175, 187, 80, 20, CGVTDefaultConfigRoot::kOkId, GSTYLE_ACTIVE, kIdsOk);
  ok->AddEventCallback(GEVENT_CLICKED, &OnOkClicked, nullptr, 0);
  auto* cancel = new CGSkPushButton(root, w - 90, 187, 80, 20, CGVTDefaultConfigRoot::kCancelId,
                                    GSTYLE_ACTIVE, kIdsCancel);
  cancel->AddEventCallback(GEVENT_CLICKED, &OnCancelClicked, nullptr, 0);
  root->LayoutTree();
  return root;
}

// A gadget that FindById does not return is skipped. The colour buttons carry their colour as the
// fore colour, which is also where StoreValues reads it back.
void CGVTDefaultConfigRoot::LoadValues(const SDisplayDefaults& v) {
  auto set = [&](int id, int value) {
    if (auto* g = static_cast<CGPrimitive*>(FindById(id))) g->SetValue(value);
  };
  if (auto* g = static_cast<CGPrimitive*>(FindById(kGridColorId))) g->SetForeColor(v.gridColor);
  if (auto* g = static_cast<CGPrimitive*>(FindById(kBackColorId))) g->SetForeColor(v.backColor);
  set(kTagDisplayId, v.tagDisplay);
  set(kWaveThickId, v.waveThick);
  set(kCursorDispId, v.cursorDisp);
  set(kCursorTransId, v.cursorTrans);
  set(kCellValueId, v.cellValue);
}

// If a choice gadget is missing, its field gets 0. If a colour button is missing, its colour field
// keeps its old value.
void CGVTDefaultConfigRoot::StoreValues(SDisplayDefaults* v) {
  auto get = [&](int id, int32_t* out) {
    int value = 0;
    if (auto* g = static_cast<CGPrimitive*>(FindById(id))) g->GetValue(&value);
    *out = value;
  };
  if (auto* g = static_cast<CGPrimitive*>(FindById(kGridColorId))) v->gridColor = g->GetForeColor();
  if (auto* g = static_cast<CGPrimitive*>(FindById(kBackColorId))) v->backColor = g->GetForeColor();
  get(kTagDisplayId, &v->tagDisplay);
  get(kWaveThickId, &v->waveThick);
  get(kCursorDispId, &v->cursorDisp);
  get(kCursorTransId, &v->cursorTrans);
  get(kCellValueId, &v->cellValue);
}

CDlgDefaultCnf::CDlgDefaultCnf(vt::WindowHandle parent, SDisplayDefaults* values)
    : vt::DialogWindow(kTemplateId, parent), m_values(values) {}

// Releases the root that OnInitDialog took from the pool or built.
CDlgDefaultCnf::~CDlgDefaultCnf() {
  if (m_root) m_root->Release();
  m_root = nullptr;
}

bool CDlgDefaultCnf::OnInitDialog() {
  SetWindowText(vt::LoadString(kIdsTitle));
  // The pool is tried first, and a root is built only when the pool yields none. A pooled root
  // still shows its last values unless m_values is set and LoadValues overwrites them.
  if (!m_root) m_root = static_cast<CGVTDefaultConfigRoot*>(TakePooledRoot(GCLASS(CGVTDefaultConfigRoot)));
  if (!m_root) m_root = CreateDefaultConfigRoot(vt::DialogTextContext(*this).get());
  if (m_values) m_root->LoadValues(*m_values);
  AttachRootToDialog(*this, m_root);
  return true;
}

void CDlgDefaultCnf::StoreValues() {
  // Does nothing before OnInitDialog has made a root, or when the dialog was given no record.
  if (m_root && m_values) m_root->StoreValues(m_values);
}
