// The trend-conversion commands of a graph window (see TrendConversionCommand.h).
#include "document/ui/TrendConversionCommand.h"

#include <utility>

#include "document/CGVantrelDoc.h"
#include "document/FailureReasons.h"
#include "document/ui/CDlgDataConvert.h"
#include "document/ui/CDlgProgressbar.h"
#include "msgdesk/Msgdesk.h"
#include "platform/gui/Announcement.h"
#include "platform/gui/Application.h"
#include "platform/gui/MessageBox.h"

namespace vt {

namespace {

constexpr int kMsgLongProcessing = 10016;
constexpr int kMsgConversionError = 10218;
constexpr uint32_t kIdsConverting = 5030;

TrendConversionSite& Site() {
  static TrendConversionSite site;
  return site;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

bool ConvertTrend(CGVantrelDoc& doc, bool text, CDlgProgressbar* progress, WindowHandle owner,
                  std::function<void()> ended) {
  SDataConvertOption option = doc.PrepareConvertOption(text);
  {
    CDlgDataConvert dialog(0);
    dialog.m_format = text ? 1 : 0;
    dialog.SetOption(option);
    if (dialog.DoModal() != 1) return false;
    dialog.GetOption(&option);
  }
  option.format = text ? 1 : 0;
  doc.SetConvertOption(option);
  if (GraphWindowHost* host = GetGraphWindowHost()) host->SetConversionFolder(FolderOf(option.outputPath));
  doc.LoadHeaderInfo();
  if (doc.IsLongConversion() && DisplayMessage(owner, kMsgLongProcessing, kMbOkCancel) != kIdOk) return false;
  // The conversion writes every mark of its range: while the marks load, those of the range are
  // asked of the index; only a sort asked meanwhile needs every mark first (cancelled while the
  // rest load, the conversion does not start).
  if (!doc.GetLoadedMarks()->CopiesRangesDuringLoads() && !doc.WaitForAllMarks()) return false;
  if (progress) {
    progress->m_cancelFunction = &CGVantrelDoc::CancelConversion;
    progress->m_cancelData = &doc;
    progress->ShowProgress(kIdsConverting);
  }
  const int told = doc.StoredDataFailuresTold();
  // The rows to write are known once the worker has found its range: from then on the window
  // shows how many are written, where a conversion of millions of rows would otherwise sweep for
  // half a minute with nothing to tell it from a hang.
  TrendConversion::Progress rowsWritten;
  if (progress) rowsWritten = [progress](int64_t done, int64_t total) { progress->ReportDone(done, total); };
  doc.StartConversion(
      [&doc, progress, owner, told, ended = std::move(ended)](int result) {
        if (progress) progress->HideProgress();
        // The message is all a failure leaves: the operation log books imports and their own
        // conversions, not the conversions of a graph window. A reason of the data (nothing in the
        // range, more decimals than a workbook cell shows) goes on a line of its own below it, as a
        // file conversion tells it. A stored copy that could not be read (found damaged) is told by
        // the document's one word on it instead. The conversion stays until its worker is joined,
        // after this.
        if (result == kConvertFailed && doc.GetConversion()->StoredDataFailed()) {
          doc.TellStoredDataFailureLater(told);
        } else if (result == kConvertFailed) {
          const std::string reason = doc.GetConversion()->FailureText();
          Application::PostCall(
              [owner, reason] { DisplayMessageWithReason(owner, kMsgConversionError, kMbOk, reason); });
        } else if (result == kConvertOk) {
          Application::PostCall([files = doc.GetConversion()->WrittenFiles()] { AnnounceConverted(files); });
        }
        if (ended) ended();
      },
      std::move(rowsWritten));
  return true;
}

TrendConversionSite SetTrendConversionSite(TrendConversionSite site) {
  std::swap(site, Site());
  return site;
}

bool RunTrendConversionCommand(CGVantrelDoc& doc, int id) {
  if (id != kCommandConvertTrendExcel && id != kCommandConvertTrendText) return false;
  const TrendConversionSite& site = Site();
  // Registered before the worker can end, so its end always finds the join; a previous run of
  // this document was joined before the dialog's options were stored.
  const void* key = &doc;
  if (site.registerConversion)
    site.registerConversion(
        key, [&doc] { doc.WaitForConvertThread(); }, [&doc] { CGVantrelDoc::CancelConversion(&doc); });
  std::function<void(const void*)> ended = site.ended;
  const bool started =
      ConvertTrend(doc, id == kCommandConvertTrendText, site.progress, site.owner, [ended, key] {
        if (ended) ended(key);
      });
  if (!started && !doc.GetConversion() && site.unregisterConversion) site.unregisterConversion(key);
  return true;
}

std::string ConvertedText(const std::vector<std::string>& files) {
  constexpr size_t kNamed = 3;
  std::string text = "Conversion finished: ";
  if (files.empty()) return text + "no file written";
  text += std::to_string(files.size()) + (files.size() == 1 ? " file written: " : " files written: ");
  for (size_t i = 0; i < files.size() && i < kNamed; ++i) {
    const size_t slash = files[i].find_last_of('/');
    text += (i ? ", " : "") + (slash == std::string::npos ? files[i] : files[i].substr(slash + 1));
  }
  if (files.size() > kNamed) text += " and " + std::to_string(files.size() - kNamed) + " more";
  return text;
}

void AnnounceConverted(const std::vector<std::string>& files) { Announce(ConvertedText(files)); }

void CloseTrendConversion(CGVantrelDoc& doc) {
  CGVantrelDoc::CancelConversion(&doc);
  doc.WaitForConvertThread();
  if (Site().unregisterConversion) Site().unregisterConversion(&doc);
}

}  // namespace vt
