// A graph window host for tests: it records what the document asks of the application and
// answers with the display defaults it was given. Installed for its lifetime.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/GraphWindowHost.h"

namespace document_test {

class RecordingGraphWindowHost : public vt::GraphWindowHost {
 public:
  // Installs itself as the host on construction and keeps the previous host. The destructor puts
  // that host back, so nested hosts unwind in reverse order. Copying is deleted because each copy
  // would restore the host again.
  RecordingGraphWindowHost() : previous_(vt::SetGraphWindowHost(this)) {}
  ~RecordingGraphWindowHost() override { vt::SetGraphWindowHost(previous_); }
  RecordingGraphWindowHost(const RecordingGraphWindowHost&) = delete;
  RecordingGraphWindowHost& operator=(const RecordingGraphWindowHost&) = delete;

  // The comma expression logs the request and then returns nullptr, so no template is ever
  // supplied.
  vt::DocTemplate* GetGraphTemplate() override { return Log("graph template"), nullptr; }
  vt::DocTemplate* GetListTemplate() override { return Log("list template"), nullptr; }
  vt::DocTemplate* GetSheetTemplate() override { return Log("sheet template"), nullptr; }
  void ShowDocumentWindow(CGVantrelDoc*, const SGraphWindowEntry& entry) override {
    // Only the entry's view kind is recorded.
    Log("show window " + std::to_string(entry.viewKind));
  }
  std::vector<SGraphWindowEntry> GetDocumentWindowPlacements(const CGVantrelDoc*) override {
    Log("placements");
    // Returns whatever placements the test stored.
    return placements;
  }
  void SetSelectedChannel(const vt::Guid& batch, int channelNo) override {
    Log("selected " + batch.ToText() + " " + std::to_string(channelNo));
  }
  void NotifyListDocument(int code) override { Log("notify " + std::to_string(code)); }
  // Stays empty unless the test sets defaults.
  std::optional<vt::GraphDisplayDefaults> GetDisplayDefaults() override { return defaults; }
  CVTGraphManager* GetGraphStore() override { return nullptr; }
  vt::WindowHandle GetMainWindow() override { return mainWindow; }
  vt::WindowHandle GetCursorControlWindow() override { return cursorWindow; }
  vt::WindowHandle GetStatisticsWindow() override { return statisticsWindow; }
  // Always zero, unlike the other windows, which tests can set.
  vt::WindowHandle GetConvertProgressWindow() override { return 0; }
  // The folder round-trips through SetConversionFolder without being logged.
  std::string GetConversionFolder() override { return folder; }
  void SetConversionFolder(const std::string& f) override { folder = f; }

  // Each request is appended as a short text in call order, for example "selected <guid> 3" or
  // "notify 5".
  std::vector<std::string> calls;
  std::optional<vt::GraphDisplayDefaults> defaults;
  std::vector<SGraphWindowEntry> placements;
  vt::WindowHandle mainWindow = 0;
  // The tool windows the documents' hints reach (none unless set).
  vt::WindowHandle cursorWindow = 0, statisticsWindow = 0;
  std::string folder;

 private:
  void Log(std::string call) { calls.push_back(std::move(call)); }
  vt::GraphWindowHost* previous_;
};

}  // namespace document_test
