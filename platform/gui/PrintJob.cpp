// The print road: preparation, the printer target and the page loop.
#include "platform/gui/PrintJob.h"

#include <QApplication>
#include <QIODevice>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/base/AppendFile.h"
#include "platform/base/FileSystem.h"
#include "platform/base/OwnedTemporaryFile.h"
#include "platform/base/Placeholders.h"
#include "platform/gui/Announcement.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/PrinterDc.h"
#include "platform/gui/StringTable.h"
#include "platform/gui/qt/PrintDevice.h"
#include "platform/gui/qt/PrintingWindow.h"
#include "platform/gui/qt/QtPrinter.h"

namespace vt {

namespace {

std::atomic<PrintTarget*> g_target{nullptr};

// A job on a real printer.
class PrinterSurface : public PrintSurface {
 public:
  explicit PrinterSurface(std::unique_ptr<QPrinter> printer)
      : printer_(std::move(printer)), device_(*printer_), dc_(device_) {}
  bool Valid() const { return dc_.IsValid(); }
  DeviceContext& Dc() override { return dc_; }
  bool NewPage() override { return dc_.NewPage(); }
  bool End() override { return dc_.End() && printer_->printerState() != QPrinter::Error; }
  void Abort() override { printer_->abort(); }
  std::string TargetName() const override { return printer_->printerName().toStdString(); }

 private:
  std::unique_ptr<QPrinter> printer_;
  PrintDevice device_;
  PrinterDc dc_;
};

// The bytes of a PDF on their way into its temporary: every write is checked, and the first
// failure (a full disk, an I/O error) is kept, so that a cut file is never taken for a whole one.
class CheckedFileDevice : public QIODevice {
 public:
  explicit CheckedFileDevice(AppendFile& file) : file_(file) { setOpenMode(QIODevice::WriteOnly); }
  bool isSequential() const override { return true; }
  bool Failed() const { return error_ != 0; }
  int Error() const { return error_; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    if (error_) return -1;
    errno = 0;
    if (!file_.Write(std::string_view(data, size_t(size)))) {
      error_ = errno ? errno : EIO;
      return -1;
    }
    return size;
  }

 private:
  AppendFile& file_;
  int error_ = 0;
};

// A job to a PDF file: the pages go through a checked device into a recorded temporary beside
// the file, which takes the file's name, synced, only when the job ended whole.
class PdfFileSurface : public PrintSurface {
 public:
  // Null (errno set) when the temporary cannot be made or opened.
  static std::unique_ptr<PdfFileSurface> Open(const PrinterSetup& setup, const std::string& title) {
    std::unique_ptr<PdfFileSurface> surface(new PdfFileSurface(setup.outputFile));
    if (!surface->temporary_.Create(setup.outputFile)) return nullptr;
    if (!surface->file_.Open(surface->temporary_.Path())) return nullptr;
    surface->device_ = std::make_unique<CheckedFileDevice>(surface->file_);
    surface->writer_ = std::make_unique<QPdfWriter>(surface->device_.get());
    surface->writer_->setResolution(kPrintDpi);
    surface->writer_->setPageLayout(PageLayoutOf(setup));
    surface->writer_->setTitle(QString::fromStdString(title));
    surface->writer_->setCreator(QString::fromStdString(LoadString(128)));
    surface->page_ = std::make_unique<PrintDevice>(*surface->writer_);
    surface->dc_ = std::make_unique<PrinterDc>(*surface->page_);
    if (!surface->dc_->IsValid()) return nullptr;
    return surface;
  }
  ~PdfFileSurface() override { Discard(); }
  DeviceContext& Dc() override { return *dc_; }
  bool NewPage() override { return dc_->NewPage(); }
  bool End() override {
    const bool painted = dc_->End();
    file_.Close();
    if (!painted || device_->Failed()) {
      error_ = device_->Failed() ? device_->Error() : EIO;
      Discard();
      return false;
    }
    // PublishFile syncs the whole file before it takes the name; an older file there stays as
    // it was when that fails (or is read-only).
    if (!PublishFile(temporary_.Path(), pdf_, true)) {
      error_ = errno ? errno : EIO;
      Discard();
      return false;
    }
    temporary_.Release();
    published_ = true;
    return true;
  }
  void Abort() override {
    if (dc_) dc_->End();
    file_.Close();
    Discard();
  }
  int Error() const override { return error_; }
  std::string TargetName() const override { return pdf_; }

 private:
  explicit PdfFileSurface(std::string pdf) : pdf_(std::move(pdf)) {}
  // Removes a temporary that did not take its name.
  void Discard() {
    if (published_ || temporary_.Path().empty()) return;
    dc_.reset();
    file_.Close();
    DeleteFile(temporary_.Path());
    temporary_.Release();
    published_ = true;  // nothing is left to remove
  }

  std::string pdf_;
  OwnedTemporaryFile temporary_;
  AppendFile file_;
  std::unique_ptr<CheckedFileDevice> device_;
  std::unique_ptr<QPdfWriter> writer_;
  std::unique_ptr<PrintDevice> page_;
  std::unique_ptr<PrinterDc> dc_;
  int error_ = 0;
  bool published_ = false;
};

QWidget* OwnerWidget(WindowHandle owner) {
  if (owner == 0) return nullptr;
  auto* widget = static_cast<QWidget*>(WindowNative(owner));
  return widget ? widget->window() : nullptr;
}

void ShowPrintMessage(WindowHandle owner, uint32_t id) {
  MessageBox(owner, LoadString(id), LoadString(128), kMbOk | kMbIconWarning);
}

}  // namespace

bool PrinterTarget::HasPrinter(const PrinterSetup& setup) const {
  if (!setup.outputFile.empty()) return true;
  if (!setup.printerName.empty())
    return !QPrinterInfo::printerInfo(QString::fromStdString(setup.printerName)).isNull();
  return !QPrinterInfo::availablePrinterNames().isEmpty();
}

std::unique_ptr<PrintSurface> PrinterTarget::Open(const PrinterSetup& setup, const std::string& title) {
  if (!HasPrinter(setup)) return nullptr;
  // A folder that cannot hold the file's temporary starts no job.
  if (!setup.outputFile.empty()) return PdfFileSurface::Open(setup, title);
  std::unique_ptr<QPrinter> printer = MakePrinter(setup);
  printer->setDocName(QString::fromStdString(title));
  auto surface = std::make_unique<PrinterSurface>(std::move(printer));
  if (!surface->Valid()) return nullptr;
  return surface;
}

PageMetrics PrinterTarget::Metrics(const PrinterSetup& setup) const {
  const QPageLayout layout = PageLayoutOf(setup);
  const QRect px = layout.paintRectPixels(kPrintDpi);
  const QRectF mm = layout.paintRect(QPageLayout::Millimeter);
  return PageMetrics{px.width(), px.height(), int(mm.width()), int(mm.height()), kPrintDpi};
}

PrintTarget* SetPrintTarget(PrintTarget* target) { return g_target.exchange(target); }

PrintTarget& CurrentPrintTarget() {
  static PrinterTarget real;
  PrintTarget* t = g_target.load();
  return t ? *t : real;
}

bool DoPreparePrinting(PrintInfo& info, WindowHandle owner) {
  if (info.preview) return true;
  PrinterSetup& setup = CurrentPrinterSetup();
  if (info.direct) {
    if (CurrentPrintTarget().HasPrinter(setup)) return true;
    ShowPrintMessage(owner, kIdsNoPrinter);
    return false;
  }
  PrintDialogRequest request;
  request.owner = owner;
  request.minPage = info.minPage;
  request.maxPage = info.maxPage;
  request.fromPage = info.minPage;
  request.toPage = info.maxPage;
  request.selectionEnabled = info.selectionEnabled;
  request.setup = setup;
  const PrintDialogResult result = CurrentCommonDialogs().ChoosePrint(request);
  if (result.button != kIdOk) return false;
  info.range = result.range;
  if (result.range == PrintRange::All) {
    info.fromPage = info.minPage;
    info.toPage = info.maxPage;
  } else {
    info.fromPage = result.fromPage;
    info.toPage = result.toPage;
  }
  setup = result.setup;
  return true;
}

bool RunPrintSetup(WindowHandle owner) {
  PageSetupRequest request;
  request.owner = owner;
  request.setup = CurrentPrinterSetup();
  const PageSetupResult result = CurrentCommonDialogs().ChoosePageSetup(request);
  if (result.button != kIdOk) return false;
  CurrentPrinterSetup() = result.setup;
  return true;
}

void RunPageLoop(PrintClient& client, PrintInfo& info, PrintSurface& surface,
                 const std::function<bool(int page)>& beforePage) {
  // The range as it stands after the view began, kept within the pages the view allows.
  int start = std::clamp(info.fromPage, info.minPage, std::max(info.minPage, info.maxPage));
  int end = std::clamp(info.toPage, info.minPage, std::max(info.minPage, info.maxPage));
  const int step = end >= start ? 1 : -1;
  end += step;
  bool first = true;
  for (info.currentPage = start; info.currentPage != end; info.currentPage += step) {
    if (!info.continuePrinting || info.failed) break;
    if (beforePage && !beforePage(info.currentPage)) break;
    if (!first) surface.NewPage();
    first = false;
    client.OnPrint(&surface.Dc(), info);
  }
}

std::string PrintedText(int pages, const std::string& target) {
  // A file is named as the folder it lies in is not: by its name.
  const size_t slash = target.find_last_of('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string text =
      "Printing finished: " + std::to_string(pages) + (pages == 1 ? " page printed" : " pages printed");
  return name.empty() ? text : text + " " + FillPlaceholders(LoadString(kIdsPrintingOn), {name});
}

PrintOutcome RunPrintJob(PrintClient& client, PrintInfo& info) {
  info.preview = false;
  if (!client.OnPreparePrinting(info)) return PrintOutcome::NotStarted;
  std::unique_ptr<PrintSurface> surface =
      CurrentPrintTarget().Open(CurrentPrinterSetup(), client.PrintTitle());
  if (!surface) {
    ShowPrintMessage(client.PrintOwner(), CurrentPrintTarget().HasPrinter(CurrentPrinterSetup())
                                              ? kIdsPrintNotStarted
                                              : kIdsNoPrinter);
    return PrintOutcome::NotStarted;
  }
  client.OnBeginPrinting(&surface->Dc(), info);
  // The printing window, where the program has windows: a long job shows its page and can be
  // cancelled, and the program paints between pages instead of standing still.
  std::unique_ptr<PrintingWindow> window;
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    std::string target = surface->TargetName();
    if (target.empty()) target = CurrentPrinterSetup().printerName;
    window = std::make_unique<PrintingWindow>(OwnerWidget(client.PrintOwner()),
                                              QString::fromStdString(client.PrintTitle()),
                                              QString::fromStdString(target));
  }
  bool cancelled = false;
  int pages = 0;
  RunPageLoop(client, info, *surface, [&](int page) {
    ++pages;
    if (!window) return true;
    window->ShowPage(page);
    cancelled = window->Cancelled();
    return !cancelled;
  });
  // A Cancel clicked during the last page still stops the job.
  if (window) {
    QApplication::processEvents();
    cancelled = cancelled || window->Cancelled();
    window.reset();
  }
  client.OnEndPrinting(&surface->Dc(), info);
  if (cancelled || info.failed) {
    surface->Abort();
    return info.failed ? PrintOutcome::Failed : PrintOutcome::Cancelled;
  }
  std::string target = surface->TargetName();
  if (target.empty()) target = CurrentPrinterSetup().printerName;
  if (surface->End()) {
    // The printing window has gone and the keyboard goes back where it was: nothing else tells a
    // screen reader's user that the pages went out.
    Announce(PrintedText(pages, target));
    return PrintOutcome::Printed;
  }
  // A job that ended badly is no print: the user hears of it, with the system's reason.
  const int error = surface->Error();
  const std::string text =
      FillPlaceholders(LoadString(kIdsPrintFailed), {target, error ? std::strerror(error) : ""});
  MessageBox(client.PrintOwner(), text, LoadString(128), kMbOk | kMbIconWarning);
  return PrintOutcome::Failed;
}

}  // namespace vt
