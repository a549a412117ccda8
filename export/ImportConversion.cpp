// The import worker's converter over the conversion job queue (see ImportConversion.h).
#include "export/ImportConversion.h"

#include "export/VTFileConverter.h"

ImportConverter MakeImportConverter() {
  return [](const std::string& source, const std::string& destinationFolder, int format,
            std::vector<std::string>& writtenPaths, std::string& reason) {
    // Each call runs a fresh queue for one source; the text format selects mode 1 and every other
    // format 0.
    VTFileConverter queue(source, destinationFolder, format == vt::IMPORT_CONVERT_TEXT ? 1 : 0);
    const int result = queue.RunJobs();
    writtenPaths = queue.GetConvertedFileList();
    // A zero result leaves the reason empty.
    reason = result == 0 ? "" : vt::ConvertFailureReason(queue.LastFailure(), queue.LastSystemError());
    return result;
  };
}
