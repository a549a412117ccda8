// A tool window as tall as its table (see ToolWindowTableFit.h).
#include "document/ui/ToolWindowTableFit.h"

#include <algorithm>

#include "document/ui/CGVTDialogRoot.h"
#include "document/ui/ToolWindowPlacement.h"
#include "gadget/sheet/CGSheet.h"

namespace vt {

void FitToolWindowToTable(const CGSheet& sheet, int width, int fullHeight, int headerHeight, int minLines) {
  DialogWindow* window = DialogOf(&sheet);
  if (!window) return;
  const int lines = std::max(sheet.m_lineCount, minLines);
  FitToolWindowHeight(*window, width, fullHeight,
                      sheet.Rect().top + headerHeight + lines * sheet.m_lineHeight + 2);
}

}  // namespace vt
