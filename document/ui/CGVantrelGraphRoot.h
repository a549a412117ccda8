// CGVantrelGraphRoot: the root of a graph window's trend view. One tab page per group of the
// document and, in the current group's page, the one trend panel. It feeds the panel from the
// document on its update hints and writes what the user changes in the panel back into the
// document through the trend display's hooks, keeping the shown range inside the loaded data.
// It holds no state of its own: every setting lives in the document, which the list and sheet
// views of the same window share.
#pragma once
#include <chrono>
#include <vector>

#include "document/CGVantrelDoc.h"
#include "gadget/CGSkRoot.h"

GADGET_DECLARE_RECORD(CGVantrelGraphRoot)

class CGNgMark;
class CGNgWaveform;
class CGSkPageController;
class CGVantrelMarkData;

class CGVantrelGraphRoot : public CGSkRoot {
 public:
  CGVantrelGraphRoot(CGVantrelDoc* doc, vt::HostWindow* host);
  const SGClassInfo* GetClassInfo() const override { return GCLASS(CGVantrelGraphRoot); }

  // Skins, captions and hooks of the trend display, the page controller and the 50 tab pages.
  void Build();
  void Layout() override;
  void OnLButtonDown(uint32_t flags, int32_t x, int32_t y) override;
  void OnUpdate(int hint, void* data) override;
  void OnSize(int32_t cx, int32_t cy) override;
  void OnPaint(vt::DeviceContext& dc, const vt::Rect& area) override;
  void PaintFromDC(vt::DeviceContext* dc) override;
  // Edit > Copy to clipboard: the panel's picture, once the files it shows are known sound
  // (WholeCheckWait.h).
  void Copy() override;
  // Restores a minimised frame and makes it the active child.
  virtual void ActivateWindow();

  // Commands of the view.
  void SetAxisLayout(int layout);
  void ToggleClip();
  void SetAxisGrouping(int mode);
  void AppendGroup();
  void Zoom(int step);
  void SetLegendByChannel() { SetLegendMode(1); }
  void SetLegendByAxis() { SetLegendMode(2); }
  bool IsLegendByChannel() const { return LegendModeIs(1); }
  bool IsLegendByAxis() const { return LegendModeIs(2); }
  void ToggleCursorValue();
  void SetCursorValueTransparency(int percent);
  void SetLineWidth(int width);
  void ShowTimeRange(PreciseTime start, PreciseTime end);
  void StoreGraphState();
  // The range the panel shows becomes the current group's shown range (zero times without a
  // panel): the time scroll bar moves the range without telling the document.
  void StoreVisibleRange();
  // Copies the first note's kind, position and value of each mark in the panel into the
  // document's mark with the same id (the user may have moved the notes).
  void StoreMarkNotes();
  // The three above: everything only the panel knows (its state, the range it shows and the
  // notes the user moved) goes into the document.
  void StoreViewState();
  void ShowCurrentGroup();

  CGVantrelDoc* GetVantrelDoc() const { return doc_; }
  CGNgWaveform* FindPanel() const;
  CGSkPageController* GetPageController() const { return controller_; }

  // The hook handlers (each works on the root of the gadget it is given).
  static void OnCursorHook(CGPrimitive* source, int, int);
  static void OnSelectionHook(CGPrimitive* source, int, int);
  static void OnLegendHook(CGPrimitive* source, int, int);
  static void OnRelayoutHook(CGPrimitive* source, int, int);
  static void OnLoadFinishedHook(CGPrimitive* source, int, int);
  static void OnTabChanged(CGPrimitive* source, int code, void* data);
  // A trip's tag was dragged to a new level: the group takes it and the document is modified.
  static void OnTripChanged(CGPrimitive* source, int code, void* data);
  // A mark or a note was double-clicked: the edit-mark dialog (MarkEditor.h) for its mark.
  static void OnMarkHook(CGPrimitive* source, int, int);
  static void OnMarkNoteHook(CGPrimitive* source, int, int);
  // Shift-release over a mark: it is drawn above the others.
  static void OnMarkFrontHook(CGPrimitive* source, int, int);
  // A Y axis's reset button: the axis gets its record rebuilt from its channels again.
  static void OnAxisZoomHook(CGPrimitive* source, int, int);

 private:
  void SetLegendMode(int mode);
  bool LegendModeIs(int mode) const;
  void MarkModified();
  // Reads the panel's channel states, trips, axes and axis states back into the group; true
  // when the shown channels changed.
  bool ReadPanelIntoGroup(CGNgWaveform* panel, CGVantrelGroupData* g);
  int PlotWidth(CGNgWaveform* panel) const;
  int StripWidth(CGNgWaveform* panel) const;
  double SpanFor(int width) const;
  // The range rules: each ends by showing the range and storing it in the group.
  void Fit(PreciseTime* start, PreciseTime* end, double span) const;
  void ShowAndStore(CGNgWaveform* panel, PreciseTime start, PreciseTime end);
  void KeepEnd(CGNgWaveform* panel);
  void CentreOn(CGNgWaveform* panel, PreciseTime t);
  void RefitToStripWidth(CGNgWaveform* panel, int savedWidth);
  void ApplyCursors(CGNgWaveform* panel, bool centre, int hint);
  void SetDivision(CGNgWaveform* panel);
  // After a change of the shown range alone: the panel is laid out and painted again where the
  // range changes it (CGNgWaveform::RepaintRange) and put on the window, the rest of the window
  // (the tab pages and their skin, the Y axes, the legend) is left as it stands.
  void RepaintPanel(CGNgWaveform* panel);
  void AddMarkToPanel(CGNgWaveform* panel, const CGVantrelMarkData& item);
  void EditMark(CGNgMark* mark);

  // Takes the marks a deferred load added since the panel took marks last (all of the group's
  // afresh when the document's ids started again), but the one of addedId (a mark added in the
  // graph, which the panel takes by its own way); true when one of them lies in the range shown.
  bool TakeLoadedMarks(CGNgWaveform* panel, int addedId = 0);

  CGVantrelDoc* doc_;
  CGSkPageController* controller_ = nullptr;
  // The document's last mark id when the panel took its marks: a load's later marks have higher.
  int marksTakenUpTo_ = 0;
  // Marks the user set while a load ran: they lie behind the marks the load brings after them,
  // as they would had the load ended first.
  std::vector<int> setDuringLoad_;
  // A deferred load's marks in the range shown wait for their paint, and when the last was.
  bool marksPaintOwed_ = false;
  // Marks were taken since the last paint for the loads (in the range shown or not).
  bool marksTakenUnpainted_ = false;
  std::chrono::steady_clock::time_point marksPainted_;
};

// Binds a trend panel to group groupIndex of doc as the graph shows it: channels, axes, legend,
// cursor values, alarms, colours, the group's marks and the cursors (the graph view's panel and
// the printed pages share it).
void BindPanelToGroup(CGNgWaveform* panel, CGVantrelDoc* doc, CGVantrelGroupData* g, int groupIndex);

// The root that hosts gadget: a graph root, or null.
CGVantrelGraphRoot* GraphRootOf(CGCore* gadget);
