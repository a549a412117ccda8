// The channel interface's class record (see CGChannel.h).
#include "gadget/CGChannel.h"

#include "gadget/ClassRecords.h"

const SGClassInfo* CGChannel::GetClassInfo() const { return GCLASS(CGChannel); }
