// vt_ui::ValuesMayLeave: what every command asks before it hands values of a graph window on out
// of it (a print or its preview, a copy to the clipboard, the statistics' figures). A window shows
// a stored copy on the word that its import read it whole and found it sound; the copy may have
// been damaged on the disk since, which the whole check after the first paint finds in the
// background (store/StoredFileCheck.h). Until that check has spoken for every file the window
// shows, this waits for it: the user-interface thread goes on handling events (the main window
// disabled, so that nothing closes under the waiting command), and once the wait has lasted the
// long-wait threshold (a second, document/LongWait.h) the progress window with its Cancel shows.
// Then the document's own verdict is asked (CGVantrelDoc::ShownFilesSound, the check the trend
// conversion makes), which tells 10212 on damage.
//
// False: the command hands nothing on, either because a file is damaged or unreadable (10212 was
// told) or because the user cancelled the wait (nothing is told; the check goes on in the
// background). User-interface thread only.
#pragma once

class CGVantrelDoc;
class CDlgProgressbar;

namespace vt_ui {

bool ValuesMayLeave(CGVantrelDoc* doc);

// The progress window of the wait running now, else null (tests press its Cancel).
CDlgProgressbar* WholeCheckWaitWindow();

}  // namespace vt_ui
