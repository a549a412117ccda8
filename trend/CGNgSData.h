// The data columns of the trend sheet, one per channel: for every visible row the column reads
// its channel at the row's time and shows the value, greyed when it is the padded value of a
// neighbouring sample, or leaves the cell empty; four small icons per cell tell which alarm
// levels were active. The title holds the channel name, the unit, a strip in the channel's
// colour and, for the selected column, four corner marks. Nothing is cached between paints.
#pragma once
#include <functional>
#include <string>

#include "gadget/sheet/CGSheetArray.h"
#include "trend/CGNgSDigital.h"

// One row as read from the channel.
struct NgRowRead {
  int inData = 0;
  int exact = 0;
  double value = 0;  // the value, or the minimum of a pair
  double max = 0;
  uint16_t status = 0;
  bool read = false;  // false without channel or row source
};

class CGNgSData : public CGSheetArray {
 public:
  CGNgSData(CGCore* parent, int id, int style, int lineStatesOn, int width, int cellFrameWidth, int fontSize)
      : CGSheetArray(parent, id, style, lineStatesOn, width, cellFrameWidth, fontSize, "") {}
  const SGClassInfo* GetClassInfo() const override { return GCLASS(CGNgSData); }
  void GetText(std::string* out) override { *out = m_name; }
  // The name with the unit, and a min/max channel's "Min" and "Max" below them.
  void GetTitleText(std::string* out) override;
  void Draw(vt::DeviceContext* dc) override;
  void DrawLine(vt::DeviceContext* dc, int line) override;
  void PrintSelf(vt::DeviceContext* dc, int page) override;
  void DrawTitle(vt::DeviceContext* dc, int top, int bottom) override { DrawTitleCell(dc, top, bottom, 0); }
  void DrawTitlePressed(vt::DeviceContext* dc, int top, int bottom) override {
    DrawTitleCell(dc, top, bottom, 1);
  }
  void DrawTitleHot(vt::DeviceContext* dc, int top, int bottom) override {
    DrawTitleCell(dc, top, bottom, 2);
  }
  void PrintTitle(vt::DeviceContext* dc, int top, int bottom) override;
  // What the row's cell shows, as a screen reader reads it: the value (a pair's minimum and
  // maximum, as drawn left and right), empty where the cell is left empty.
  void GetLineText(int line, std::string* text) override;
  // Its four alarm icons, where they are drawn: each level's, in alarm where its status bit is.
  bool GetLineAlarms(int line, unsigned* drawn, unsigned* on) override;

  void SetChannel(CGNgChannel* channel) { m_channel = channel; }
  void SetTimeSource(CGNgTime* source) { m_timeSource = source; }
  void SetSelected(int flag) { m_selected = flag; }
  void SetNameKind(int kind) {
    m_nameKind = kind;
    Refresh();
  }
  void ShowAlarms(int flag) { m_showAlarms = flag; }
  void SetPadding(int flag) { m_padding = flag; }
  void SetPrintColour(int flag) { m_printColour = flag; }
  void Refresh();
  void GetUnitText(std::string* text) const;
  void FormatCellText(int state, double value, std::string* text) const;
  NgRowRead ReadRow(int row) const;
  // The texts of a row's parts as drawn (a single value has no second), before they are fitted
  // to the cell's width.
  void GetRowTexts(const NgRowRead& rd, std::string* first, std::string* second) const;
  bool IsMinMax() const { return m_minMax; }
  // The widest value a channel's number form shows: the most negative 32-bit count at its
  // decimals in the fixed form, the most negative double in the exponent form.
  static double WidestValue(int decimals, bool exponent);
  // The text a cell shows in available pixels: the text itself when it fits (width measures a
  // text), else a row of '#' as wide as fits, so that a cut value never reads as another number.
  static std::string FitCellText(const std::string& text, int available,
                                 const std::function<int(const std::string&)>& width);
  // Widths of the minimum's (or the single value's) part of a row and of the maximum's part.
  int FirstPartWidth() const { return m_firstPartWidth; }
  int SecondPartWidth() const { return m_secondPartWidth; }
  // The alarm-icon cell of level bit i.
  static int AlarmIconCell(uint16_t status, int bit, bool selected, bool exact, bool inside);
  // The upper title line that fits the width: 1 when text fits as it is, else 0 (see the title).
  int GetTitleLine(vt::DeviceContext* dc, int width, const vt::Font* font, vt::Size* extent,
                   std::string* text) const;

  int m_selected = 0;
  int m_showAlarms = 0;
  int m_padding = 0;
  int m_nameKind = NAME_CHANNEL_NO;
  int m_decimals = 2;
  std::string m_name;
  std::string m_unit;
  std::string m_valueFormat;
  vt::ColorRef m_colour = 0x02FFFFFF;
  CGNgChannel* m_channel = nullptr;
  CGNgTime* m_timeSource = nullptr;
  int m_printColour = 0;

 protected:
  bool m_minMax = false;
  int m_firstPartWidth = 100;
  int m_secondPartWidth = 0;

 private:
  void DrawRow(vt::DeviceContext* dc, int line, const vt::Rect& r);
  // Sets the column's width from the widest value of its channel's number form.
  void FitWidthToValues();
  // iconsAtLeft: the alarm icons are drawn over the cell's left end.
  void DrawDataCell(vt::DeviceContext* dc, const vt::Rect& rect, bool selected, bool inside,
                    const NgRowRead& rd, int lineState, bool even, const std::string& text, bool iconsAtLeft);
  void DrawAlarmIcons(vt::DeviceContext* dc, const vt::Rect& rect, bool selected, bool inside,
                      const NgRowRead& rd);
  void DrawCornerMarks(vt::DeviceContext* dc, const vt::Rect& rect, int state);
  void DrawTitleCell(vt::DeviceContext* dc, int top, int bottom, int look);
  void PrintValueCell(vt::DeviceContext* dc, const vt::Rect& rect, const NgRowRead& rd,
                      const std::string& text, bool marksAtLeft);
  void PrintAlarmMarks(vt::DeviceContext* dc, const vt::Rect& rect, const NgRowRead& rd);
  // The bracketed unit and its width in the font.
  int UnitExtent(vt::DeviceContext* dc, const vt::Font* font, std::string* unit) const;
  bool Shows(const NgRowRead& rd) const { return rd.read && rd.inData && (m_padding || rd.exact); }
};

class CGNgSNormalData : public CGNgSData {
 public:
  using CGNgSData::CGNgSData;
  const SGClassInfo* GetClassInfo() const override { return GCLASS(CGNgSNormalData); }
};

class CGNgSMinMaxData : public CGNgSData {
 public:
  CGNgSMinMaxData(CGCore* parent, int id, int style, int lineStatesOn, int width, int cellFrameWidth,
                  int fontSize)
      : CGNgSData(parent, id, style, lineStatesOn, width, cellFrameWidth, fontSize) {
    m_minMax = true;
    m_secondPartWidth = 75;
  }
  const SGClassInfo* GetClassInfo() const override { return GCLASS(CGNgSMinMaxData); }
};
