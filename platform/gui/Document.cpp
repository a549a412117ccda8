// Document, View and DocTemplate: views joining and leaving documents, the numbered captions of
// their frames, the closing order of the last view, and templates making documents with their
// first frame.
#include "platform/gui/Document.h"

#include <algorithm>
#include <cassert>

namespace vt {

View::~View() {
  if (document_) document_->RemoveView(this);
}

void View::Attach(Document* document, ViewFrame* frame) {
  assert(!document_ || document_ == document);
  if (!document_ && document) document->AddView(this);
  document_ = document;
  const bool newFrame = frame != frame_;
  frame_ = frame;
  if (document_ && newFrame) document_->UpdateFrameTitles();
}

Document::~Document() {
  // Views outliving their document would point at freed memory.
  assert(views_.empty());
}

void Document::SetTitle(const std::string& title) {
  title_ = title;
  UpdateFrameTitles();
}

void Document::UpdateFrameTitles() {
  std::vector<ViewFrame*> frames;
  for (View* v : views_)
    if (ViewFrame* f = v->GetFrame(); f && std::find(frames.begin(), frames.end(), f) == frames.end())
      frames.push_back(f);
  for (size_t i = 0; i < frames.size(); ++i)
    frames[i]->SetTitle(frames.size() > 1 ? title_ + ":" + std::to_string(i + 1) : title_);
}

void Document::AddView(View* view) { views_.push_back(view); }

void Document::RemoveView(View* view) {
  views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
  // The frames that stay are numbered again (or lose their number when one is left).
  UpdateFrameTitles();
}

bool Document::CloseView(std::unique_ptr<View>& view, const std::function<void()>& destroyFrame) {
  if (view && !view->CanClose()) return false;
  Document* doc = view ? view->GetDocument() : nullptr;
  const bool last = doc && doc->GetViews().size() == 1;
  if (last && !doc->SaveModified()) return false;
  if (last) doc->OnCloseDocument();
  view.reset();
  if (destroyFrame) destroyFrame();
  if (last) {
    if (DocTemplate* t = doc->GetDocTemplate()) t->ReleaseDocument(doc);
  }
  return true;
}

DocTemplate::DocTemplate(std::string titleBase, DocumentFactory makeDocument, ViewFactory makeView)
    : titleBase_(std::move(titleBase)),
      makeDocument_(std::move(makeDocument)),
      makeView_(std::move(makeView)) {}

DocTemplate::~DocTemplate() {
  // Frames still open at exit close their views before the templates go. A view whose frame is
  // still open here lets go of its document now, while the document is there, and is detached,
  // so that it never reaches the document when its frame goes later.
  for (auto& d : documents_) {
    const std::vector<View*> views = d->views_;
    d->views_.clear();
    for (View* v : views) {
      v->OnDocumentGone();
      v->document_ = nullptr;
    }
  }
}

Document* DocTemplate::OpenNewDocument() {
  std::unique_ptr<Document> doc = makeDocument_ ? makeDocument_() : nullptr;
  if (!doc || !doc->OnNewDocument()) return nullptr;
  doc->template_ = this;
  doc->title_ = titleBase_ + " " + std::to_string(++untitledCount_);
  Document* d = doc.get();
  documents_.push_back(std::move(doc));
  if (!CreateFrame(d)) {
    ReleaseDocument(d);
    return nullptr;
  }
  return d;
}

View* DocTemplate::CreateFrame(Document* document) {
  if (!document || !frameMaker_ || !makeView_) return nullptr;
  std::unique_ptr<View> view = makeView_();
  if (!view) return nullptr;
  View* v = view.get();
  v->Attach(document, nullptr);
  ViewFrame* frame = frameMaker_->MakeFrame(std::move(view), document->GetTitle());
  if (!frame) return nullptr;
  v->Attach(document, frame);
  v->OnInitialUpdate();
  // The frame became the active child as it was shown, before the view had its content: the
  // view hears it again now that it can act on it.
  if (frame->IsActive()) v->OnActivateView(true);
  return v;
}

std::vector<Document*> DocTemplate::GetDocuments() const {
  std::vector<Document*> out;
  for (const auto& d : documents_) out.push_back(d.get());
  return out;
}

void DocTemplate::ReleaseDocument(Document* document) {
  auto it =
      std::find_if(documents_.begin(), documents_.end(), [&](const auto& d) { return d.get() == document; });
  if (it != documents_.end()) documents_.erase(it);
}

}  // namespace vt
