// Items put into a document's managers (see DocumentItems.h).
#include "DocumentItems.h"

#include <algorithm>

namespace document_test {

// A whole number of seconds with a zero fraction.
TickTime Tick(int64_t seconds) { return TickTime::FromPreciseTime(PreciseTime{seconds, 0.0}); }

CGVantrelAlarmData* AddAlarm(CGVantrelDoc* doc, const AlarmItem& item) {
  // The alarm is built with the manager passed in and returned. There is no separate adopt step as
  // there is for marks.
  auto* a = new CGVantrelAlarmData(doc->GetAlarmDataManager());
  a->m_time = Tick(item.seconds);
  a->m_type = item.type;
  a->m_status = item.status;
  a->m_level = item.level;
  a->m_channel = item.channel;
  a->m_channelText = item.channelText;
  a->m_tagName = item.tagName;
  a->m_tagNo = item.tagNo;
  // The name kind follows the document's tag mode at the time of the call.
  a->m_nameKind = doc->GetTagMode();
  return a;
}

CGVantrelMarkData* AddMark(CGVantrelDoc* doc, const MarkItem& item) {
  CGVantrelMarkDataManager* marks = doc->GetMarkDataManager();
  CGVantrelMarkData* m = marks->NewMark();
  m->m_time = Tick(item.seconds);
  m->m_title = item.title;
  m->m_comment = item.comment;
  m->m_userName = item.user;
  m->m_groupMask = item.groups;
  // Zero leaves the operation time as a default TickTime rather than Tick(0).
  m->m_operationTime = item.operationSeconds ? Tick(item.operationSeconds) : TickTime();
  m->m_source = MARK_SOURCE_USER;
  // The mark is filled in completely before the manager adopts it.
  marks->AdoptMark(m);
  return m;
}

std::vector<int> MarkIdsInOrder(const CGVantrelMarkDataManager& marks) {
  std::vector<int> ids;
  for (CGCore* c = marks.GetFirstChild(); c; c = marks.NextChild(c)) ids.push_back(c->GetId());
  return ids;
}

std::vector<int> StablySortedMarkIds(const CGVantrelMarkDataManager& marks, const std::vector<int>& ids,
                                     int column) {
  std::vector<CGVantrelMarkData*> sorted;
  // Each id must name a mark of the manager, because the pointer is used unchecked.
  for (int id : ids) sorted.push_back(marks.FindMarkById(id));
  // Marks that Compare reports as equal keep the order of the given ids.
  std::stable_sort(sorted.begin(), sorted.end(), [column](CGVantrelMarkData* a, CGVantrelMarkData* b) {
    return a->Compare(b, column) < 0;
  });
  std::vector<int> out;
  for (const CGVantrelMarkData* m : sorted) out.push_back(m->GetId());
  return out;
}

}  // namespace document_test
