// The gadget document (see CGDocument.h).
#include "gadget/CGDocument.h"

#include "gadget/CGPrimitive.h"
#include "platform/base/Paths.h"

CGDocument::CGDocument(CGCore* rootMaster, vt::GadgetDocumentOwner* document)
    : CGCore(0, rootMaster), m_document(document) {}

const SGClassInfo* CGDocument::GetClassInfo() const { return GCLASS(CGDocument); }

void CGDocument::UpdateAllOfClassExcept(const SGClassInfo* cls, CGCore* except, int hint, void* data) {
  // Only the document's direct children are visited, newest first; a child that matches except, is
  // not a primitive or is not of cls is skipped.
  for (CGCore* c = GetLastChild(); c; c = PrevChild(c))
    if (c != except && IsKindOfClass(c, cls) && IsPrimitive(c))
      static_cast<CGPrimitive*>(c)->OnUpdate(hint, data);
}

void CGDocument::UpdateAllOfClass(const SGClassInfo* cls, int hint, void* data) {
  // A null except matches no child, so every primitive of the class is told.
  UpdateAllOfClassExcept(cls, nullptr, hint, data);
}

// The host window of each root is compared, so passing a null window skips the roots that have no
// host window.
void CGDocument::UpdateAllExceptWindow(vt::HostWindow* window, int hint, void* data) {
  for (CGCore* c = GetLastChild(); c; c = PrevChild(c))
    if (IsPrimitive(c) && static_cast<CGPrimitive*>(c)->GetHostWindow() != window)
      static_cast<CGPrimitive*>(c)->OnUpdate(hint, data);
}

void CGDocument::UpdateAllExcept(CGCore* except, int hint, void* data) {
  for (CGCore* c = GetLastChild(); c; c = PrevChild(c))
    if (c != except && IsPrimitive(c)) static_cast<CGPrimitive*>(c)->OnUpdate(hint, data);
}

void CGDocument::UpdateAll(int hint, void* data) { UpdateAllExcept(nullptr, hint, data); }

void CGDocument::SetPathName(const char* path, bool addToRecentFiles) {
  if (m_document) m_document->SetPathName(path ? path : "", addToRecentFiles);
}

// Leaves out unchanged when there is no owner or no path. Only the last dot is cut: a name part
// report.v1.txt gives report.v1, a name without a dot stays whole, and .cfg gives an empty title.
void CGDocument::GetFileTitle(std::string* out) {
  if (!m_document) return;
  const std::string path = m_document->GetPathName();
  if (path.empty()) return;
  std::string_view name = vt::FileNamePart(path);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  *out = std::string(name);
}
