// EnabledAsWhole: a form of many boxes enabled or disabled at once, told to a reader as one change.
//
// Qt tells a widget's enabled state changing for the widget and again for every widget inside it:
// a form disabled as a whole tells it for each box, label and button and for their own parts (a
// drop-down's list and its scroll bars, a date field's editor), a hundred events and more that a
// screen reader takes in one by one before it reaches what the user's next key did. The boxes of
// such a form are enabled only as the form is: their change is the form's, told once, on the form.
// Whatever else happens meanwhile (the keyboard leaving a box now disabled) is told as ever.
#pragma once

class QWidget;

namespace vt {

// Enables or disables widget and everything inside it (Qt's setEnabled), told to a reader as the
// widget's own enabled state changing alone.
void SetEnabledAsWhole(QWidget* widget, bool enabled);

}  // namespace vt
