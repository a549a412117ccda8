// The program's gadget dialogs, each with the records it edits, for the tests that open every
// dialog in turn (the fit of their texts, what a screen reader reads of them). The storage
// operation dialog comes in each of its modes, every name it shows the widest there is (30
// capital W), so that a test of its texts sees the widest case.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "app/dialogs/CDlgDAreaMessage.h"
#include "app/dialogs/CDlgDefaultCnf.h"
#include "app/dialogs/CDlgDstConfig.h"
#include "app/dialogs/CDlgImportFolder.h"
#include "document/ui/CDlgDataConvert.h"
#include "document/ui/CDlgGraphConfiguration.h"
#include "document/ui/CDlgPrintConfig.h"

namespace vt_test {

struct GadgetDialogCase {
  const char* name;
  int templateId;
  std::function<int()> run;  // shows the dialog modal; its end code
  bool labelled = true;      // false: a dialog of check boxes only, without a label
};

// The cases, and the records they edit, which live as long as the object.
class GadgetDialogCases {
 public:
  // The widest area name there is.
  static const std::string& WidestName();

  GadgetDialogCases();
  GadgetDialogCases(const GadgetDialogCases&) = delete;
  GadgetDialogCases& operator=(const GadgetDialogCases&) = delete;

  const std::vector<GadgetDialogCase>& All() const { return cases_; }

 private:
  SDataAreaInfo areas_[2];
  SDisplayDefaults defaults_;
  SDstRule rule_;
  SGraphConfiguration record_;
  SDataConvertOption option_;
  vt::SPrintSettings print_;
  SImportFolderEntry folders_[8];
  std::vector<GadgetDialogCase> cases_;
};

}  // namespace vt_test
