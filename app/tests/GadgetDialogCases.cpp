// The table of the program's gadget dialogs (see GadgetDialogCases.h).
#include "GadgetDialogCases.h"

#include "app/dialogs/CDlgFileConvert.h"
#include "document/ui/CDlgEditMark.h"
#include "document/ui/CDlgGraphColor.h"
#include "document/ui/CDlgGraphNameInput.h"
#include "document/ui/CDlgSelectGroup.h"
#include "trend/RecordBytes.h"

namespace vt_test {

// The string of 30 'W' characters is built once, on first use, and the same reference comes back
// on every call.
const std::string& GadgetDialogCases::WidestName() {
  static const std::string name(30, 'W');
  return name;
}

// The records are filled before the case table is built, since most of the run functions capture
// this and read those members only when a test calls them.
GadgetDialogCases::GadgetDialogCases() {
  // Two areas, both with the widest name, so that every mode shows it wherever it shows a name.
  areas_[0].name = areas_[1].name = WidestName();
  // The folder path also ends in the widest name, so a mode that shows the folder also shows the
  // widest text.
  areas_[0].folder = areas_[1].folder = "/srv/vantrel/DATA/" + WidestName();
  // operation(mode) gives a run function that builds a new dialog on each call, so no dialog state
  // carries from one run to the next.
  auto operation = [this](int mode) {
    return [this, mode] {
      CDlgDAreaMessage d;
      // current 0 and selected 1 point at the two entries of areas_, matching count 2.
      d.mode = mode, d.current = 0, d.selected = 1, d.count = 2, d.areas = areas_;
      return d.DoModal();
    };
  };
  record_.groups.resize(1);  // a group with one tag has a page
  record_.groups[0].SetName("Group 1");
  // One tag exactly, which the group needs to get a page.
  record_.groups[0].tags.resize(1);
  record_.groups[0].tags[0].bytes[0] = 1;
  vt::PutI32(record_.groups[0].tags[0].bytes.data(), 52, 1);
  option_.outputPath = "/srv/vantrel/CONVERT/Line 1.txt";
  folders_[0] = SImportFolderEntry{true, false, "/srv/in", 1};
  // Only the last case sets labelled to false; every other case keeps the default of true.
  cases_ = {
      {"create area", CDlgDAreaMessage::kTemplateId, operation(vt::AREA_MODE_CREATE)},
      {"rename area", CDlgDAreaMessage::kTemplateId, operation(vt::AREA_MODE_RENAME)},
      {"switch area", CDlgDAreaMessage::kTemplateId, operation(vt::AREA_MODE_SWITCH)},
      {"delete area", CDlgDAreaMessage::kTemplateId, operation(vt::AREA_MODE_DELETE)},
      {"check area", CDlgDAreaMessage::kTemplateId, operation(vt::AREA_MODE_CHECK)},
      {"back up area", CDlgDAreaMessage::kTemplateId, operation(vt::AREA_MODE_BACKUP)},
      {"restore area", CDlgDAreaMessage::kTemplateId, operation(vt::AREA_MODE_RESTORE)},
      {"area size", CDlgDAreaMessage::kTemplateId, operation(vt::AREA_MODE_CALCULATE)},
      {"rebuild area", CDlgDAreaMessage::kTemplateId, operation(vt::AREA_MODE_REBUILD)},
      {"display defaults", CDlgDefaultCnf::kTemplateId,
       [this] { return CDlgDefaultCnf(0, &defaults_).DoModal(); }},
      {"daylight saving", CDlgDstConfig::kTemplateId, [this] { return CDlgDstConfig(0, &rule_).DoModal(); }},
      {"file conversion", CDlgFileConvert::kTemplateId,
       [] {
         // The dialog and its folder are set up inside the run function, because this case uses
         // none of the object's records.
         CDlgFileConvert d(0);
         d.m_folder = "/srv/vantrel/CONVERT";
         return d.DoModal();
       }},
      {"trend conversion", CDlgDataConvert::kTemplateId,
       [this] {
         // SetOption takes option_, whose output path was set earlier in the constructor.
         CDlgDataConvert d(0);
         d.SetOption(option_);
         return d.DoModal();
       }},
      {"display settings", CDlgGraphConfiguration::kTemplateId,
       [this] { return CDlgGraphConfiguration(&record_).DoModal(); }},
      {"graph colours", CDlgGraphColor::kTemplateId, [] { return CDlgGraphColor(0).DoModal(); }},
      {"mark", CDlgEditMark::kTemplateId, [] { return CDlgEditMark(nullptr, 0).DoModal(); }},
      {"print settings", CDlgPrintConfig::kTemplateId,
       [this] { return CDlgPrintConfig(0, print_).DoModal(); }},
      {"graph name", CDlgGraphNameInput::kTemplateId, [] { return CDlgGraphNameInput(0).DoModal(); }},
      {"import folders", CDlgImportFolder::kTemplateId,
       [this] { return CDlgImportFolder(0, folders_, 1).DoModal(); }},
      {"message group", CDlgSelectGroup::kTemplateId, [] { return CDlgSelectGroup(0).DoModal(); }, false},
  };
}

}  // namespace vt_test
