// Document, View and ViewFrame: the document/view shape of the program's child windows. A
// document holds the data; each view shows it in one frame and draws on the frame's host window.
// A document lives from its first view to its last: closing the last view asks SaveModified
// (which may keep the window open), then, in this order, the document's own work ends
// (OnCloseDocument), the view goes (and with it its root), the frame, and last the document.
// While a document has more than one frame their captions carry its title with a number each
// ("Graph 2:1", "Graph 2:2"), counted in the order the views joined and counted again whenever a
// frame joins or leaves and whenever the title changes; a single frame shows the title alone. The
// title itself never carries the number. User-interface thread only.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/CommandTarget.h"
#include "platform/gui/HostClient.h"
#include "platform/gui/WindowPlacement.h"

namespace vt {

class DocTemplate;
class Document;
class HostWindow;

// The frame around one view, as the view sees it (the window side implements it).
class ViewFrame {
 public:
  virtual ~ViewFrame() = default;
  virtual HostWindow* Host() = 0;
  // The caption: the document's title, numbered while the document has other frames.
  virtual void SetTitle(const std::string& utf8) = 0;
  virtual WindowPlacement GetPlacement() const = 0;
  virtual void SetPlacement(const WindowPlacement& placement) = 0;
  // Restores the frame when it is minimised and makes it the active child.
  virtual void RestoreAndActivate() = 0;
  // Whether the frame is the active child of its main window now.
  virtual bool IsActive() const = 0;
  // Closes the frame as the user would; false when the document kept it open.
  virtual bool Close() = 0;
};

class View : public HostClient, public CommandTarget {
 public:
  View() = default;
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  Document* GetDocument() const { return document_; }
  ViewFrame* GetFrame() const { return frame_; }
  HostWindow* GetHostWindow() const { return frame_ ? frame_->Host() : nullptr; }
  // Joins the document (once) and the frame that hosts the view.
  void Attach(Document* document, ViewFrame* frame);

  // After the frame is shown: the view makes its content.
  virtual void OnInitialUpdate() {}
  // The view's frame became the active child (activate) or stopped being it, however that came
  // about; a frame that was already active as it was made tells its view again once the view
  // has made its content.
  virtual void OnActivateView(bool activate) { (void)activate; }
  // Whether the view's frame may close now; a view whose print or preview is running keeps its
  // frame (the job holds the view) until the job ends.
  virtual bool CanClose() const { return true; }

 protected:
  // The document goes while the view's frame is still open (its template went first): the view
  // lets go of what it holds of the document. It is no longer attached when this returns.
  virtual void OnDocumentGone() {}

 private:
  friend class DocTemplate;
  Document* document_ = nullptr;
  ViewFrame* frame_ = nullptr;
};

class Document : public CommandTarget {
 public:
  Document() = default;
  ~Document() override;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  const std::vector<View*>& GetViews() const { return views_; }
  DocTemplate* GetDocTemplate() const { return template_; }
  // The title, never numbered: what names the document (the save question, for one).
  const std::string& GetTitle() const { return title_; }
  // Takes the title and captions the frames with it.
  virtual void SetTitle(const std::string& title);
  virtual bool IsModified() const { return modified_; }
  virtual void SetModifiedFlag(bool modified) { modified_ = modified; }

  virtual bool OnNewDocument() { return true; }
  // Asked before the last view closes; false keeps the window open.
  virtual bool SaveModified() { return true; }
  // The last view is about to go: work of the document (a worker thread) ends here, before any
  // view or frame is deleted.
  virtual void OnCloseDocument() {}

  // Closes view: false when the document kept it open. destroyFrame deletes the frame once the
  // view is gone; the document itself goes after the frame when this was its last view.
  static bool CloseView(std::unique_ptr<View>& view, const std::function<void()>& destroyFrame);

 private:
  friend class View;
  friend class DocTemplate;
  void AddView(View* view);
  void RemoveView(View* view);
  // Captions every frame of the document's views: numbered from 1 in the views' order when
  // there is more than one frame.
  void UpdateFrameTitles();

  std::vector<View*> views_;
  DocTemplate* template_ = nullptr;
  std::string title_;
  bool modified_ = false;
};

// Makes the frames of views (the window side implements it for its MDI area).
class FrameMaker {
 public:
  virtual ~FrameMaker() = default;
  // A shown frame owning view, titled title; null when none could be made (the view is gone).
  virtual ViewFrame* MakeFrame(std::unique_ptr<View> view, const std::string& title) = 0;
};

// Makes documents of one class and views of one class, and owns the documents it made.
class DocTemplate {
 public:
  using DocumentFactory = std::function<std::unique_ptr<Document>()>;
  using ViewFactory = std::function<std::unique_ptr<View>()>;
  // New documents are titled titleBase + " " + a number counting up from 1.
  DocTemplate(std::string titleBase, DocumentFactory makeDocument, ViewFactory makeView);
  ~DocTemplate();
  DocTemplate(const DocTemplate&) = delete;
  DocTemplate& operator=(const DocTemplate&) = delete;

  void SetFrameMaker(FrameMaker* maker) { frameMaker_ = maker; }
  // A new document with its first frame; null when the document refused or no frame was made.
  Document* OpenNewDocument();
  // Another frame with this template's view on document (made by any template); the new view,
  // or null.
  View* CreateFrame(Document* document);
  std::vector<Document*> GetDocuments() const;
  // Deletes a document this template made (its last view has gone).
  void ReleaseDocument(Document* document);

 private:
  std::string titleBase_;
  DocumentFactory makeDocument_;
  ViewFactory makeView_;
  FrameMaker* frameMaker_ = nullptr;
  int untitledCount_ = 0;
  std::vector<std::unique_ptr<Document>> documents_;
};

}  // namespace vt
