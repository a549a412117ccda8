// Benchmark of a screen reader's client reading a long trend sheet through its table interface.
//
// A trend sheet of 8 computed channels over 100,000 rows, one a second, in a shown 1280 x 800
// host window. The client does what a reader's table navigation does: it asks the table's row
// and column counts, then, page by page from the first row to the last, scrolls the sheet one
// page on and reads every shown cell by row and column (cellAt and the cell's text). The least
// work is the same scrolling with the texts of the same cells taken as the sheet draws them,
// straight from its columns. Each measure takes the best of its runs; the ratio (through the
// table interface / drawn texts) is printed last, as information.
//
// Usage: sheetreader_bench
#include <stdio.h>

#include <QAccessible>
#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "bench/kit/BenchKit.h"
#include "gadget/CGRootMaster.h"
#include "gadget/CGSkRoot.h"
#include "gadget/GAccessible.h"
#include "gadget/GSkin.h"
#include "gadget/sheet/CGSheetArray.h"
#include "gadget/sheet/GSheetAccessible.h"
#include "gadget/skin/SkinArt.h"
#include "platform/gui/qt/HostWidget.h"
#include "trend/CGNgSDigital.h"
#include "trend/NgAccessible.h"
#include "trend/testing/FakeNgRows.h"
#include "trend/testing/NgSheetArt.h"

namespace {

constexpr int kChannels = 8;
constexpr int kRows = 100000;
constexpr int kRuns = 2;

class BenchRoot : public CGSkRoot {
 public:
  BenchRoot() : CGSkRoot(nullptr, nullptr, 0) {}
};

// The sheet's leaf columns in creation order, the time column first (as the table reads them).
void Columns(CGCore* gadget, std::vector<CGSheetArray*>* out) {
  for (CGCore* c = gadget->GetFirstChild(); c; c = gadget->NextChild(c)) {
    const size_t before = out->size();
    Columns(c, out);
    if (out->size() == before && IsKindOfClass(c, GCLASS(CGSheetArray)))
      out->push_back(static_cast<CGSheetArray*>(c));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  auto* master = new CGRootMaster;
  master->CreateManagers();
  RegisterSkinArt();
  SGSkinDescriptor skin = BuiltinSkinDescriptor();
  SetGadgetSkin(&skin);
  vt_test::RegisterNgSheetArt();
  SetNgSheetTimeTitleIds(5001, 5001);
  SetNgSheetSkin(DefaultNgSheetSkin());
  SetNgSheetBitmaps(DefaultNgSheetBitmaps());
  InstallGadgetAccessible();
  InstallSheetAccessible();
  InstallTrendAccessible();

  const PreciseTime start{1273478400, 0.0};
  vt_test::FakeNgRows rows(start, 1.0, kRows);
  std::vector<std::unique_ptr<vt_test::FakeRowChannel>> channels;
  std::vector<CGNgChannel*> list;
  for (int c = 0; c < kChannels; ++c) {
    auto ch = std::make_unique<vt_test::FakeRowChannel>();
    ch->kind = c % 4 == 1 ? DATA_PAIRS : DATA_SINGLE;
    ch->samples = kRows;
    ch->interval = 1.0;
    ch->name = "CH" + std::to_string(c + 1);
    ch->value = [c](int64_t i) { return double((i * 7 + c * 13) % 1001) * 0.25; };
    ch->status = [](int64_t) { return uint16_t(0); };
    list.push_back(ch.get());
    channels.push_back(std::move(ch));
  }

  vt::HostWidget host;
  host.resize(1280, 800);
  host.show();
  auto* root = new BenchRoot;
  root->Attach(&host);
  root->SizeToHost();
  auto* sheet = new CGNgSDigital(root, 0, 0, 1280, 800, 0, GSTYLE_ACTIVE, 1, 16, 0, 18);
  sheet->Build();
  sheet->SetChannels(kChannels, list.data());
  sheet->SetTimeSource(&rows);
  sheet->SetLineCount(rows.GetRowCount());
  sheet->ResetSelection(0);
  sheet->LayoutTree();
  root->Repaint();
  QApplication::processEvents();
  std::vector<CGSheetArray*> columns;
  Columns(sheet, &columns);
  const int page = sheet->m_body->ViewHeight() / sheet->m_lineHeight;
  printf("sheet: %d channels, %d rows, %d columns, %d rows a page\n", kChannels, kRows, int(columns.size()),
         page);

  QAccessibleInterface* table = nullptr;
  QAccessibleInterface* top = QAccessible::queryAccessibleInterface(&host);
  for (int i = 0; top && i < top->childCount() && !table; ++i)
    if (top->child(i)->tableInterface()) table = top->child(i);
  if (!table) {
    fprintf(stderr, "the host shows no table\n");
    return 1;
  }

  // Each page: scroll to it, then read its shown cells; texts counts what was read, so the
  // compiler keeps the reading.
  long long cells = 0, chars = 0;
  auto walk = [&](auto readPage) {
    cells = chars = 0;
    for (int first = 0; first < kRows; first += page) {
      // As the view scrolls: the position, then the window painted anew.
      sheet->SetScroll(0, first * sheet->m_lineHeight);
      root->Repaint();
      readPage(first, std::min(kRows, first + page) - 1);
    }
  };
  const double least = vt::bench::BestOf(kRuns, [&](int) {
    walk([&](int first, int last) {
      std::string text;
      for (int row = first; row <= last; ++row)
        for (CGSheetArray* column : columns) {
          column->GetLineValueText(row, &text);
          if (text.empty()) column->GetLineText(row, &text);
          ++cells;
          chars += static_cast<long long>(text.size());
        }
    });
  });
  const long long leastCells = cells;
  int missing = 0;
  const double reader = vt::bench::BestOf(kRuns, [&](int) {
    missing = 0;
    QAccessibleTableInterface* t = table->tableInterface();
    const int rowCount = t->rowCount(), columnCount = t->columnCount();
    walk([&](int first, int last) {
      for (int row = first; row <= std::min(last, rowCount - 1); ++row)
        for (int column = 0; column < columnCount; ++column) {
          QAccessibleInterface* cell = t->cellAt(row, column);
          if (!cell) {
            ++missing;
            continue;
          }
          ++cells;
          chars += cell->text(QAccessible::Name).size();
        }
    });
  });
  printf("drawn texts: %.1f ms for %lld cells\n", least * 1e3, leastCells);
  printf("table interface: %.1f ms for %lld cells (%d asked for and not shown)\n", reader * 1e3, cells,
         missing);

  const int pages = (kRows + page - 1) / page;
  printf("the reader's own work: %.2f ms a page of %d rows\n", (reader - least) * 1e3 / pages, page);

  delete root;
  ResetSheetSkin();
  ResetGadgetSkin();
  delete master;
  vt::bench::Report report("sheetreader");
  report.Info("100,000 rows read through the table / drawn texts", reader / least);
  return missing == 0 ? report.ExitCode() : 1;
}
