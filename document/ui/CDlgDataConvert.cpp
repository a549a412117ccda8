// The trend-conversion dialog and its root (see CDlgDataConvert.h).
#include "document/ui/CDlgDataConvert.h"

#include <algorithm>
#include <cstring>

#include "document/DocumentTexts.h"
#include "gadget/CGComboBox.h"
#include "gadget/CGGroup.h"
#include "gadget/CGRoot.h"
#include "gadget/CGRowColumn.h"
#include "gadget/CGSkPushButton.h"
#include "gadget/CGTextEdit.h"
#include "platform/base/Numbers.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/StringTable.h"

GADGET_DEFINE_RECORD(CGVTDataConvertRoot, CGVTDialogRoot)

namespace {

constexpr uint32_t kIdsStartTime = 3163, kIdsStopTime = 3164, kIdsSpecifyGroup = 3165;
constexpr uint32_t kIdsCellWithoutValue = 3241, kIdsFile = 505, kIdsBrowse = 3225;
constexpr uint32_t kIdsOk = 3018, kIdsCancel = 3017;
constexpr uint32_t kIdsExcelTrend = 3161, kIdsTextTrend = 3162;
constexpr uint32_t kIdsExcelFilter = 3169, kIdsTextFilter = 3171, kIdsFileNameChange = 3170;
// The combo's two choices in the order of its value, so option value 0 selects the first text and
// 1 the second.
constexpr uint32_t kCellTexts[2] = {3252, 3253};
constexpr vt::ColorRef kValueBack = 0x02ECEAE6, kBlack = 0x02000000;

// Reads a dialog pointer out of the first sizeof(pointer) bytes at data, the bytes
// CreateDataConvertRoot registers with each click handler; memcpy needs no pointer alignment of
// that buffer.
CDlgDataConvert* DialogFrom(void* data) {
  CDlgDataConvert* dialog = nullptr;
  std::memcpy(&dialog, data, sizeof dialog);
  return dialog;
}

void OnBrowse(CGPrimitive*, int, void* data) { DialogFrom(data)->ChooseOutputFile(); }
void OnOk(CGPrimitive*, int, void* data) { DialogFrom(data)->Accept(); }
// Cancel needs no dialog data: it ends the dialog that owns the clicked gadget, with 2.
void OnCancel(CGPrimitive* source, int, void*) { EndDialogOf(source, 2); }

}  // namespace

std::string ConvertRangeTimeText(TickTime time) { return vt::EventTimeText(time); }

// The extension is searched anywhere in the path, not only at its end: with text false, "out"
// becomes "out.xls", while "out.xls.bak" and "out.xlsx" are kept as they are.
std::string WithConvertExtension(const std::string& path, bool text) {
  const char* extension = text ? ".txt" : ".xls";
  return path.find(extension) == std::string::npos ? path + extension : path;
}

CGVTDataConvertRoot::CGVTDataConvertRoot(int width, int height) : vt::CGVTDialogRoot(width, height) {}

const SGClassInfo* CGVTDataConvertRoot::GetClassInfo() const { return GCLASS(CGVTDataConvertRoot); }

// Each of the three gadgets gets the spoken text of its row followed by a second spoken text; a
// gadget without a node in the tree is skipped.
void CGVTDataConvertRoot::FinishAccessTree(vt::AccessNode* tree) {
  const struct {
    int id;
    uint32_t row, what;
  } names[] = {{kGroupFromId, kIdsSpecifyGroup, 5084},
               {kGroupToId, kIdsSpecifyGroup, 5085},
               {kBrowseId, kIdsFile, 5086}};
  for (const auto& n : names)
    if (vt::AccessNode* node = FindAccessNodeOf(tree, static_cast<CGPrimitive*>(FindById(n.id))))
      node->name = SpokenText(n.row) + ", " + SpokenText(n.what);
}

CGVTDataConvertRoot* CreateDataConvertRoot(CDlgDataConvert* dialog, vt::DeviceContext* dc) {
  const SDataConvertOption& o = dialog->m_option;
  const uint32_t labels[] = {kIdsStartTime, kIdsStopTime, kIdsSpecifyGroup, kIdsCellWithoutValue, kIdsFile};
  // The label column is as wide as the widest of the five captions measures on dc, but at least
  // 90; the root is four columns wide plus one, so w = 90 gives W = 361.
  const int w = std::max(90, GetWidestTextWidth(dc, labels, 5, 10));
  const int W = 4 * w + 1;
  auto* root = new CGVTDataConvertRoot(W, 150);
  const CDlgDataConvert* self = dialog;
  // Every button that needs the dialog is registered with the bytes of the pointer self, which
  // DialogFrom reads back when the button is clicked.
  auto callback = [&](CGPrimitive* gadget, GEventHandler handler) {
    gadget->AddEventCallback(GEVENT_CLICKED, handler, &self, sizeof self);
  };
  // Top-down row-column: the fields group (120 high) and the buttons group (30 high) are stacked
  // to fill the root's 150.
  auto* layout = new CGRowColumn(root, 0, 0, 0, GSTYLE_ACTIVE, W, 150, 1, 0);
  layout->mode = kRowColumnTopDown;
  layout->SetBackColor(kDialogBackColor);

  auto* fields = new CGGroup(layout, 0, 0, 0, GSTYLE_ACTIVE, W, 120);
  // Five caption rows 20 high from y = 5, at 5, 25, 45, 65 and 85, which the gadgets beside them
  // follow.
  for (int i = 0; i < 5; ++i) new CGLabel(fields, 5, 5 + 20 * i, w, 20, 0, 1, kBlack, labels[i]);
  new CGLabel(fields, w + 5, 5, 2 * w, CGVTDataConvertRoot::kStartId, 2, 1, kValueBack, 1,
              ConvertRangeTimeText(o.startTime).c_str());
  new CGLabel(fields, w + 5, 25, 2 * w, CGVTDataConvertRoot::kStopId, 2, 1, kValueBack, 1,
              ConvertRangeTimeText(o.stopTime).c_str());
  // The options hold zero-based group indices, while the fields show one-based numbers (index 0 is
  // shown as 1); Accept subtracts the one again.
  auto* from =
      new CGSkText(fields, w + 5, 45, 25, 18, CGVTDataConvertRoot::kGroupFromId, kBlack, 0x02FFFFFF, 64);
  from->SetEditText(vt::FormatC("%d", o.groupFrom + 1));
  new CGLabel(fields, w + 30, 45, 25, 0, 0, 0, kDialogBackColor, 3, "-");
  auto* to =
      new CGSkText(fields, w + 55, 45, 25, 18, CGVTDataConvertRoot::kGroupToId, kBlack, 0x02FFFFFF, 64);
  to->SetEditText(vt::FormatC("%d", o.groupTo + 1));
  auto* cell = new CGSkComboBox(fields, w + 5, 65, w, 18, CGVTDataConvertRoot::kCellId, GSTYLE_ACTIVE, 2,
                                kCellTexts, nullptr);
  cell->SetValue(o.cellWithoutValue);
  // The path label runs from w + 5 to 3w + 48, and the browse button starts at W - 35 = 4w - 34,
  // leaving a gap of w - 82: 8 pixels at the minimum w of 90.
  new CGLabel(fields, w + 5, 85, 2 * w + 43, 20, CGVTDataConvertRoot::kPathId, 1, kValueBack, 1, kBlack, 12,
              o.outputPath.c_str());
  callback(new CGSkPushButton(fields, W - 35, 85, 30, 20, CGVTDataConvertRoot::kBrowseId, GSTYLE_ACTIVE,
                              kIdsBrowse),
           &OnBrowse);

  auto* buttons = new CGGroup(layout, 0, 0, 0, GSTYLE_ACTIVE, W, 30);
  // OK and Cancel, 100 wide each, sit at the right edge: Cancel ends 5 pixels before W, OK ends 2
  // pixels before Cancel.
  callback(
      new CGSkPushButton(buttons, W - 207, 0, 100, 25, CGVTDataConvertRoot::kOkId, GSTYLE_ACTIVE, kIdsOk),
      &OnOk);
  callback(new CGSkPushButton(buttons, W - 105, 0, 100, 25, CGVTDataConvertRoot::kCancelId, GSTYLE_ACTIVE,
                              kIdsCancel),
           &OnCancel);
  layout->LayoutTree();
  return root;
}

CDlgDataConvert::CDlgDataConvert(vt::WindowHandle parent) : vt::DialogWindow(kTemplateId, parent) {}

// Every opening builds its root from the options handed in, so a root is never reused: it is
// unbound from the window and deleted here rather than left to pile up.
CDlgDataConvert::~CDlgDataConvert() {
  if (!m_root) return;
  m_root->Release();
  delete TakePooledRoot(GCLASS(CGVTDataConvertRoot));
  m_root = nullptr;
}

bool CDlgDataConvert::OnInitDialog() {
  SetWindowText(vt::LoadString(m_format ? kIdsTextTrend : kIdsExcelTrend));
  // A root already made for this dialog object is attached again, not rebuilt. The text context
  // lives only until the end of this statement, long enough to measure the captions.
  if (!m_root) m_root = CreateDataConvertRoot(this, vt::DialogTextContext(*this).get());
  AttachRootToDialog(*this, m_root);
  return true;
}

void CDlgDataConvert::ChooseOutputFile() {
  vt::SaveFileRequest request;
  request.owner = GetSafeHwnd();
  request.title = vt::LoadString(kIdsFileNameChange);
  request.filter = vt::LoadString(m_format ? kIdsTextFilter : kIdsExcelFilter);
  request.path = m_option.outputPath;
  const vt::SaveFileResult result = vt::SaveFile(request);
  // Any button other than 1 leaves the path and the label unchanged.
  if (result.button != 1) return;
  m_option.outputPath = WithConvertExtension(result.path, m_format != 0);
  if (!m_root) return;
  if (auto* label = static_cast<CGPrimitive*>(m_root->FindById(CGVTDataConvertRoot::kPathId))) {
    label->SetText(m_option.outputPath);
    // The label is redrawn only while the root is attached to a host window; otherwise its new
    // text shows when it is next drawn.
    if (m_root->GetHostWindow()) label->Update();
  }
}

void CDlgDataConvert::Accept() {
  // The gadgets are read into a copy, so without a root the options are stored back unchanged and
  // the dialog still ends with 1.
  SDataConvertOption option = m_option;
  if (m_root) {
    m_root->CloseInPlaceEditors();
    auto gadget = [&](int id) { return static_cast<CGPrimitive*>(m_root->FindById(id)); };
    // A missing gadget gives empty text; the parsed number is cut to int, and a typed "3" becomes
    // group index 2.
    auto number = [&](int id) {
      std::string text;
      if (CGPrimitive* g = gadget(id)) g->GetText(&text);
      return int(ParseInt64(text));
    };
    option.groupFrom = number(CGVTDataConvertRoot::kGroupFromId) - 1;
    option.groupTo = number(CGVTDataConvertRoot::kGroupToId) - 1;
    int cell = 0;
    // The combo's value is 0 when the gadget is missing.
    if (CGPrimitive* g = gadget(CGVTDataConvertRoot::kCellId)) g->GetValue(&cell);
    option.cellWithoutValue = cell;
    // The path comes back from the label that ChooseOutputFile keeps up to date, extension
    // included.
    if (CGPrimitive* g = gadget(CGVTDataConvertRoot::kPathId)) g->GetText(&option.outputPath);
  }
  SetOption(option);
  EndDialog(1);
}

void CDlgDataConvert::OnOK() {
  // Enter stores what the gadgets show, as the OK button does; without a root there is
  // nothing to confirm.
  if (m_root) Accept();
}
