// The graph document's side of the trend conversion: preparing and keeping the options, and
// owning the conversion's worker (see TrendConversion.h for the writing).
#include <algorithm>
#include <cstring>
#include <vector>

#include "document/CGVantrelDoc.h"
#include "formshift/CFileConverter.h"
#include "platform/base/FileSystem.h"

// Fills the options from the current group: the cursor range when a cursor is set, otherwise the
// group's data range. The output path is the conversion folder, the graph name cut to 259
// characters, then ".txt" or ".xls".
SDataConvertOption CGVantrelDoc::PrepareConvertOption(bool text) {
  SDataConvertOption o;
  std::string folder;
  if (vt::GraphWindowHost* host = vt::GetGraphWindowHost()) folder = host->GetConversionFolder();
  if (!folder.empty() && !vt::FolderExists(folder)) vt::CreateFolder(folder);
  o.groupFrom = o.groupTo = m_currentGroup;
  o.cellWithoutValue = m_sheetPadding ? 0 : 1;
  std::string name = m_graphName.substr(0, 259);
  if (!name.empty()) {
    // One extra byte holds the terminator; the cleaned name replaces the original only when the
    // replacement call reports success.
    std::vector<char> clean(name.size() + 1);
    if (CFileConverter::ReplaceUnusableCharOnFileName(name.c_str(), clean.data())) name = clean.data();
  }
  o.outputPath = (folder.empty() ? std::string() : folder + "/") + name + (text ? ".txt" : ".xls");
  o.format = text ? 1 : 0;
  if (HasCursor()) {
    o.startTime = std::min(m_cursorA, m_cursorB);
    o.stopTime = std::max(m_cursorA, m_cursorB);
  } else if (const CGVantrelGroupData* g = GetCurrentGroup()) {
    o.startTime = g->GetDataBegin();
    o.stopTime = g->GetDataEnd();
  }
  return o;
}

// A reversed range is swapped before clamping, so from 5 and to -2 becomes 0 to 5.
void CGVantrelDoc::SetConvertOption(const SDataConvertOption& option) {
  m_convertOption = option;
  if (m_convertOption.groupTo < m_convertOption.groupFrom)
    std::swap(m_convertOption.groupFrom, m_convertOption.groupTo);
  m_convertOption.groupFrom = std::max(m_convertOption.groupFrom, 0);
  m_convertOption.groupTo = std::min(m_convertOption.groupTo, GROUP_COUNT - 1);
}

// Only groups with channels count, each judged by the cursor span if a cursor is set, or else by
// its data span.
bool CGVantrelDoc::IsLongConversion() const {
  for (int g = m_convertOption.groupFrom; g <= m_convertOption.groupTo; ++g)
    if (const CGVantrelGroupData* group = GetGroup(g);
        group && group->GetChannelCount() && IsLongRange(group))
      return true;
  return false;
}

void CGVantrelDoc::StartConversion(std::function<void(int)> ended, vt::TrendConversion::Progress progress) {
  // Any earlier worker is joined and freed first, so only one conversion runs at a time.
  WaitForConvertThread();
  m_conversion = std::make_unique<vt::TrendConversion>(*this, m_convertOption);
  m_conversion->SetProgress(std::move(progress));
  m_converting = true;
  m_conversion->Start(std::move(ended));
}

// Does nothing when given a null document or when no conversion exists.
void CGVantrelDoc::CancelConversion(void* document) {
  auto* doc = static_cast<CGVantrelDoc*>(document);
  if (doc && doc->m_conversion) doc->m_conversion->Cancel();
}

void CGVantrelDoc::WaitForConvertThread() {
  if (!m_conversion) return;
  m_conversion->Join();
  // The worker's clones and copies go on this thread, after the join.
  m_conversion.reset();
  m_converting = false;
}
