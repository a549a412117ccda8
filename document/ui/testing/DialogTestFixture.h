// The fixture of the dialog tests: a root master with the built-in gadget and sheet skins (which
// other fixtures hold through SkinnedDialogMaster), a click at the centre of a gadget of a
// dialog's root, and a root's gadgets and texts by id.
#pragma once
#include <gtest/gtest.h>

#include <memory>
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

// A root master of its own with the built-in gadget and sheet skins for as long as it lives;
// the skins are reset and the master deleted with it.
class SkinnedDialogMaster {
 public:
  SkinnedDialogMaster() : master_(new CGRootMaster) {
    master_->CreateManagers();
    RegisterSkinArt();
    const SGSkinDescriptor skin = BuiltinSkinDescriptor();
    SetGadgetSkin(&skin);
    RegisterSheetSkinArt();
    SetSheetSkin(BuiltinSheetSkin());
  }
  ~SkinnedDialogMaster() {
    ResetGadgetSkin();
    ResetSheetSkin();
    delete master_;
  }
  SkinnedDialogMaster(const SkinnedDialogMaster&) = delete;
  SkinnedDialogMaster& operator=(const SkinnedDialogMaster&) = delete;
  CGRootMaster* Master() const { return master_; }

 private:
  CGRootMaster* master_;
};

class DialogsTest : public testing::Test {
 protected:
  void SetUp() override {
    skinned_ = std::make_unique<SkinnedDialogMaster>();
    master_ = skinned_->Master();
  }
  void TearDown() override {
    master_ = nullptr;
    skinned_.reset();
  }
  std::unique_ptr<SkinnedDialogMaster> skinned_;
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
