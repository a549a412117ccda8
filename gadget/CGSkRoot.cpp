// The skinned root: the skin's background colour and the skinned editors.
#include "gadget/CGSkRoot.h"

#include "gadget/GSkin.h"
#include "gadget/SkinnedEditors.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/HostWindow.h"
#include "platform/gui/InPlaceCombo.h"
#include "platform/gui/InPlaceEdit.h"

// When a host is given, Attach runs from the constructor, so the editors exist as soon as
// construction ends.
CGSkRoot::CGSkRoot(CGCore* parent, vt::HostWindow* host, int createEditors)
    : CGRoot(parent, 0, createEditors) {
  if (host) Attach(host);
}

const SGClassInfo* CGSkRoot::GetClassInfo() const { return GCLASS(CGSkRoot); }

vt::ColorRef CGSkRoot::GetBackColor() const { return SkinBlock(SkinReceiver::Root).Colour(0); }

void CGSkRoot::Draw(vt::DeviceContext* dc) {
  vt::Rect r;
  GetAbsoluteRect(&r);
  dc->FillSolidRect(r, GetBackColor());
}

// The opaque area is whatever the root fills with its background colour.
vt::Rect CGSkRoot::OpaqueRect() const { return FilledWith(GetBackColor()); }

void CGSkRoot::Attach(vt::HostWindow* host) {
  // Editors are made only when a host is given and editor creation was requested. Each one is
  // created only if it is missing, so a repeated Attach keeps the existing editors. All three
  // start at the same placeholder rectangle.
  if (host && m_createEditors) {
    const vt::Rect r{10, 30, 140, 80};
    if (!m_textEditor)
      m_textEditor = std::make_unique<CSkTextEdit>(host->CreateEdit(false, kTextEditorId, r));
    if (!m_passwordEditor)
      m_passwordEditor = std::make_unique<CSkPasswdEdit>(host->CreateEdit(true, kPasswordEditorId, r));
    if (!m_comboEditor) m_comboEditor = std::make_unique<CSkCombo>(host->CreateCombo(kComboEditorId, r));
  }
  // The base Attach runs after the editors exist.
  CGRoot::Attach(host);
}
