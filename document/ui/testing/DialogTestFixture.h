// The fixture of the dialog tests: a root master with the built-in gadget and sheet skins, a
// click at the centre of a gadget of a dialog's root, and a root's gadgets and texts by id.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "gadget/CGPrimitive.h"
#include "gadget/CGRoot.h"
#include "gadget/CGRootMaster.h"
#include "gadget/GSkin.h"
#include "gadget/sheet/GSheetSkin.h"
#include "gadget/sheet/SheetSkinArt.h"
#include "gadget/skin/SkinArt.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/HostWindow.h"
#include "platform/gui/testing/GuiTestSupport.h"

namespace dialog_test {

class DialogsTest : public testing::Test {
 protected:
  void SetUp() override {
    master_ = new CGRootMaster;
    master_->CreateManagers();
    RegisterSkinArt();
    const SGSkinDescriptor skin = BuiltinSkinDescriptor();
    SetGadgetSkin(&skin);
    RegisterSheetSkinArt();
    SetSheetSkin(BuiltinSheetSkin());
  }
  void TearDown() override {
    ResetGadgetSkin();
    ResetSheetSkin();
    delete master_;
  }
  CGRootMaster* master_ = nullptr;
};

// Clicks a gadget of the dialog's root at its centre.
inline void Click(vt::DialogWindow& dialog, CGPrimitive* gadget) {
  ASSERT_NE(gadget, nullptr);
  vt::Rect r;
  gadget->GetAbsoluteRect(&r);
  vt::SendLeftClick(*dialog.Host(), vt::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

// The gadget of a root with an id, and its text.
inline CGPrimitive* GadgetOf(CGRoot* root, int id) { return static_cast<CGPrimitive*>(root->FindById(id)); }

inline std::string TextOf(CGRoot* root, int id) {
  std::string text;
  GadgetOf(root, id)->GetText(&text);
  return text;
}

}  // namespace dialog_test
