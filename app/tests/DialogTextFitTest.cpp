// The dialogs that size their label columns and value fields from measured texts, each built and
// shown in turn: every label's and field's text, measured on the dialog window's own context in
// the font it is drawn with, lies inside the label's margins (and a value label's frame) or the
// field's frame and inset, each label's text stands clear of a field beside it, and the caption
// lies whole in its title bar. The storage operation
// dialog shows the widest area name there is, 30 capital W, in every mode, in its name labels
// and typed into its name fields.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "GadgetDialogCases.h"
#include "app/dialogs/CDlgDAreaMessage.h"
#include "document/ui/CGVTDialogRoot.h"
#include "document/ui/testing/DialogTestFixture.h"
#include "gadget/CGLabel.h"
#include "gadget/CGRoot.h"
#include "gadget/CGRootMaster.h"
#include "gadget/CGTextEdit.h"
#include "gadget/ClassRecords.h"
#include "gadget/GText.h"
#include "gadget/sheet/CGSLabels.h"
#include "gadget/sheet/CGSheetArray.h"
#include "gadget/sheet/CGSkSheet.h"
#include "gadget/sheet/GSheetSkin.h"
#include "platform/base/Numbers.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/HostWindow.h"

namespace {

// What the labels and fields of one dialog show.
struct LabelCheck {
  int labels = 0;                 // visible labels and fields with a text
  std::vector<std::string> cuts;  // "text: width > room" for each one its text overruns
  // The labels' texts (where the text ends) and the fields, to find a text touching a field.
  std::vector<std::pair<std::string, vt::Rect>> texts, fields;
};

// The room a label's text keeps from a field that starts beside it.
constexpr int kClearOfField = 4;

// The text's width in font on dc.
int TextWidth(vt::DeviceContext* dc, CGFont* font, const std::string& text) {
  const vt::Font* old = dc->SelectFont(font->GetFont());
  const int width = dc->GetTextExtent(text).cx;
  dc->SelectFont(old);
  return width;
}

// The text and the room a label or a field leaves it: a label's text lies inside its margin and,
// for a value label, inside its frame; a field's inside its frame and inset.
bool ShownText(CGPrimitive* gadget, std::string* text, int* room) {
  vt::Rect r;
  gadget->GetAbsoluteRect(&r);
  if (auto* field = dynamic_cast<CGTextEdit*>(gadget)) {
    *text = field->ShownText();
    *room = r.Width() - 2 * field->TextInset();
    return true;
  }
  auto* label = dynamic_cast<CGLabel*>(gadget);
  if (!label) return false;
  label->GetText(text);
  *room = r.Width() - 2 * label->GetMargin();
  if (auto* framed = dynamic_cast<CGVTLabel*>(label)) *room -= 2 * framed->m_frameWidth;
  return true;
}

// A skinned sheet's column titles shrink their font until they fit: a title that fits only
// smaller than the skin's own size is drawn too small to read, so each counts as cut unless it
// fits at that size.
void CheckSheetTitles(CGSheet* sheet, vt::DeviceContext* dc, LabelCheck* check) {
  const SGSColumnSkin& skin = SheetColumnSkin();
  CGFont* font = GetSharedFont(skin.fontSize, skin.fontStyle, 0);
  if (!font || !font->GetFont()) return;
  auto checkOne = [&](CGSheetArray* column) {
    std::string title;
    column->GetTitleText(&title);
    if (title.empty()) return;
    ++check->labels;
    vt::Rect r;
    column->GetAbsoluteRect(&r);
    const int room = r.Width() - skin.marginLeft - skin.marginRight;
    const int width = TextWidth(dc, font, title);
    if (width > room) check->cuts.push_back(vt::FormatC("column %s: %d > %d", title.c_str(), width, room));
  };
  // A cyclic cell draws its choice left of its icon, a square as high as the cell inside its frame
  // and a 2-pixel inset: each choice, from its 5-pixel margin, ends clear of the icon.
  auto checkChoices = [&](CGSCyclicLabels* column) {
    vt::Rect cell{};
    if (column->LineCount() <= 0) return;
    column->GetLineRect(0, &cell);
    const int frame = column->CellFrameWidth();
    const int icon = cell.Height() - 2 * frame - 4;
    const int room = cell.Width() - 2 * frame - 2 - icon - 2 - 5;
    const vt::Font* old = dc->SelectFont(column->CellFont());
    for (const std::string& choice : column->m_labels) {
      ++check->labels;
      const int width = dc->GetTextExtent(choice).cx;
      if (width > room) check->cuts.push_back(vt::FormatC("choice %s: %d > %d", choice.c_str(), width, room));
    }
    dc->SelectFont(old);
  };
  std::function<void(CGCore*)> walk = [&](CGCore* node) {
    for (CGCore* c = node->GetFirstChild(); c; c = node->NextChild(c))
      if (auto* column = dynamic_cast<CGSheetArray*>(c)) {
        checkOne(column);
        if (auto* cyclic = dynamic_cast<CGSCyclicLabels*>(column)) checkChoices(cyclic);
        walk(column);  // a grouped title's sub-columns are its children
      }
  };
  if (sheet->m_body) walk(sheet->m_body);
}

void CheckLabels(CGCore* node, vt::DeviceContext* dc, LabelCheck* check) {
  for (CGCore* c = node->GetFirstChild(); c; c = node->NextChild(c)) {
    auto* gadget = dynamic_cast<CGPrimitive*>(c);
    if (!gadget || !gadget->HasEffectiveStyle(GSTYLE_VISIBLE)) continue;
    if (auto* sheet = dynamic_cast<CGSkSheet*>(gadget)) CheckSheetTitles(sheet, dc, check);
    std::string text;
    int room = 0;
    CGFont* font = gadget->GetFont(0);
    if (ShownText(gadget, &text, &room) && !text.empty() && font && font->GetFont()) {
      ++check->labels;
      const int width = TextWidth(dc, font, text);
      if (width > room) check->cuts.push_back(vt::FormatC("%s: %d > %d", text.c_str(), width, room));
      vt::Rect r;
      gadget->GetAbsoluteRect(&r);
      if (auto* label = dynamic_cast<CGLabel*>(gadget)) {
        const int align = label->GetAlignment();
        const int end = align == kAlignRight    ? r.right - label->GetMargin()
                        : align == kAlignCenter ? (r.left + r.right + width) / 2
                                                : r.left + label->GetMargin() + width;
        check->texts.push_back({text, vt::Rect{r.left, r.top, end, r.bottom}});
      }
    }
    if (dynamic_cast<CGTextEdit*>(gadget)) {
      vt::Rect r;
      gadget->GetAbsoluteRect(&r);
      check->fields.push_back({text, r});
    }
    CheckLabels(c, dc, check);
  }
}

// The caption the dialog's frame draws in its title bar, in the bold application font, beside
// the frame's icon and buttons (100 pixels of the frame's width): "" when it is whole, else
// "caption: width > room".
std::string CaptionCut(const vt::DialogWindow& dialog) {
  const std::string caption = dialog.GetWindowText();
  QFont bold = QApplication::font();
  bold.setBold(true);
  const int width = QFontMetrics(bold).horizontalAdvance(QString::fromStdString(caption));
  const int room = dialog.GetWindowRect().Width() - 100;
  return width <= room ? std::string() : vt::FormatC("%s: %d > %d", caption.c_str(), width, room);
}

LabelCheck CheckDialog(vt::DialogWindow& dialog) {
  LabelCheck check;
  auto* root = dynamic_cast<CGRoot*>(dialog.Host()->Client());
  if (!root) return check;
  vt::DeviceContext* dc = dialog.Host()->GetDC();
  CheckLabels(root, dc, &check);
  dialog.Host()->ReleaseDC(dc);
  return check;
}

class DialogTextFitTest : public dialog_test::DialogsTest {};

TEST_F(DialogTextFitTest, NoCaptionLabelOrFieldOfAMeasuredDialogIsCut) {
  const vt_test::GadgetDialogCases cases;
  for (const vt_test::GadgetDialogCase& c : cases.All()) {
    SCOPED_TRACE(c.name);
    LabelCheck check;
    std::string caption = "none", captionCut;
    vt::OnNextDialog(c.templateId, [&](vt::DialogWindow& d) {
      caption = d.GetWindowText();
      captionCut = CaptionCut(d);
      // The storage operation dialog's name fields hold the widest name, as typed.
      if (auto* op = dynamic_cast<CDlgDAreaMessage*>(&d))
        for (int id : {CGVTDAreaMessageRoot::kNewNameId, CGVTDAreaMessageRoot::kRenameId,
                       CGVTDAreaMessageRoot::kBackupNameId, CGVTDAreaMessageRoot::kRestoreNameId})
          op->m_root->SetEditText(id, vt_test::GadgetDialogCases::WidestName());
      check = CheckDialog(d);
      d.EndDialog(2);
    });
    EXPECT_EQ(c.run(), 2);
    EXPECT_TRUE(!c.labelled || check.labels > 0);
    EXPECT_EQ(check.cuts, std::vector<std::string>{});
    for (const auto& [label, t] : check.texts)
      for (const auto& [field, f] : check.fields)
        if (f.top < t.bottom && t.top < f.bottom && f.left >= t.left) {
          EXPECT_GE(f.left - t.right, kClearOfField) << "\"" << label << "\" beside its field";
        }
    EXPECT_FALSE(caption.empty());
    EXPECT_EQ(captionCut, "");
  }
}

}  // namespace
