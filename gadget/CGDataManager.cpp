// The data manager base (see CGDataManager.h).
#include "gadget/CGDataManager.h"

#include "gadget/ClassRecords.h"

const SGClassInfo* CGDataManager::GetClassInfo() const { return GCLASS(CGDataManager); }

void CGDataManager::DeleteAll() {
  while (CGCore* child = GetFirstChild()) delete child;
}
