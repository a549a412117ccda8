// ImportBatchMemo: what the import of a group's files has learnt of the batches of their
// recordings, so that each file of a recording does not ask the index again what the group's
// earlier files asked and what only the group's own writes have changed since: the recording's
// batches, each batch's first file and its tag count, its first and last file in data-number
// order, its span and its highest end data number. Whether a file's data numbers lie within a
// stored file is asked of the index every time (that answer is the batch's whole list of files).
//
// The memo holds only while the index is as the group's files left it: it is dropped when a file's
// rows are taken back, when the group ends, and whenever the connection's count of changed rows is
// not the one noted after the last file (any other write on the connection). A value it holds is
// either an answer of the index or that answer widened by a file of the group exactly as the
// file's rows widened it in the index, so that every file is told what the index would tell it.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ImportBatchMemo {
  // A batch of a recording, as the candidates' question lists them (in batch-id order).
  struct Candidate {
    std::string guid;
    int64_t id = 0;
    std::string serialNo;
    int dataKind = 0;
  };
  // What is known of one batch; each part is asked once and then kept up to date.
  struct Batch {
    bool firstFileKnown = false;  // the batch's first file stored (lowest file id), and its tags
    int64_t firstMemStart = 0, firstFileId = 0;
    int firstTags = 0;
    bool orderKnown = false;  // its first and last file in data-number order
    int64_t firstStart = 0;
    int startFactor = 0;
    int64_t lastStart = 0, lastEnd = 0;
    int stopFactor = 0;
    bool rowKnown = false;  // its row's span and power failure (and then its highest end too)
    int64_t start = 0, stop = 0;
    int power = 0;
    bool highestKnown = false;  // its files' highest end data number
    int64_t highestEnd = 0;
  };

  void Clear() {
    recordings.clear();
    batches.clear();
    changesSeen = -1;
  }
  // Drops the memo unless the connection's count of changed rows is the one noted after the
  // group's last file (-1 from a connection that cannot count: never kept).
  void KeepIfUnchanged(int64_t totalChanges) {
    if (totalChanges < 0 || totalChanges != changesSeen) Clear();
  }

  std::map<std::string, std::vector<Candidate>> recordings;  // by the recording's GUID
  std::map<int64_t, Batch> batches;                          // by batch id
  int64_t changesSeen = -1;
};
