// The class records of the gadget framework's classes, one static record each.
//
// Records exist for every class of the framework, also for classes that are built later or
// never instantiated, so that the ancestry chains are complete; a class's GetClassInfo returns
// its record. Other subsystems declare their own records in the same form.
#pragma once
#include "gadget/CGCore.h"

// GADGET_DECLARE_RECORD(CGText) gives extern const SGClassInfo classCGText;, so the name must be a
// plain class identifier for the token pasting to form the record's name.
#define GADGET_DECLARE_RECORD(name) extern const SGClassInfo class##name;
// Defines a record with its direct base's record as parent.
#define GADGET_DEFINE_RECORD(name, base) \
  const SGClassInfo class##name { #name, &class##base };

// CGCore appears in the list only as a base and has no entry of its own, so its record is declared
// here by hand; every ancestry chain ends at it.
extern const SGClassInfo classCGCore;

// Each entry is a class and its direct base, and X is applied to each in turn; with
// GADGET_DEFINE_RECORD the entry X(CGText, CGTextEdit) becomes const SGClassInfo classCGText {
// "CGText", &classCGTextEdit };. Each base must be CGCore or another entry of the list, and it
// must match the class's real C++ base: CGSubStocker under CGDataManager, CGIntValue under
// CGTextEdit, and the thin skinned bars and buttons under the plain ones. A new class needs an
// entry here and a GetClassInfo that returns its record.
#define GADGET_FRAMEWORK_RECORDS(X)                 \
  X(CGPrimitive, CGCore)                            \
  X(CGGroup, CGPrimitive)                           \
  X(CGRoot, CGGroup)                                \
  X(CGSkRoot, CGRoot)                               \
  X(CGRepeater, CGRoot)                             \
  X(CGRootMaster, CGCore)                           \
  X(CGDocument, CGCore)                             \
  X(CGChannel, CGCore)                              \
  X(CGDataManager, CGCore)                          \
  X(CGFontManager, CGDataManager)                   \
  X(CGBitmapManager, CGDataManager)                 \
  X(CGPictureManager, CGDataManager)                \
  X(CGSharedMemoryManager, CGDataManager)           \
  X(CGClipboard, CGDataManager)                     \
  X(CGStocker, CGDataManager)                       \
  X(CGSubStocker, CGDataManager)                    \
  X(CGFont, CGCore)                                 \
  X(CGBitmap, CGCore)                               \
  X(CGPicture, CGCore)                              \
  X(CGSharedMemory, CGCore)                         \
  X(CGSortCore, CGCore)                             \
  X(CGLabel, CGPrimitive)                           \
  X(CGVLabel, CGLabel)                              \
  X(CGSpanLabel, CGLabel)                           \
  X(CGButtonLabel, CGLabel)                         \
  X(CGButton, CGPrimitive)                          \
  X(CGPushButton, CGButton)                         \
  X(CGFlatButton, CGButton)                         \
  X(CGIconButton, CGButton)                         \
  X(CGToggleButton, CGButton)                       \
  X(CGRadioButton, CGToggleButton)                  \
  X(CGRadioIconButton, CGRadioButton)               \
  X(CGTogIconButton, CGToggleButton)                \
  X(CGColorButton, CGButton)                        \
  X(CGVolumeButton, CGButton)                       \
  X(CGVolumeUpButton, CGVolumeButton)               \
  X(CGVolumeDownButton, CGVolumeButton)             \
  X(CGScrollButton, CGButton)                       \
  X(CGScrollUpButton, CGScrollButton)               \
  X(CGScrollDownButton, CGScrollButton)             \
  X(CGScrollLeftButton, CGScrollButton)             \
  X(CGScrollRightButton, CGScrollButton)            \
  X(CGTextEdit, CGPrimitive)                        \
  X(CGText, CGTextEdit)                             \
  X(CGValue, CGTextEdit)                            \
  X(CGIntValue, CGTextEdit)                         \
  X(CGIntValueEx, CGIntValue)                       \
  X(CGComboBox, CGPrimitive)                        \
  X(CGComboBoxEx, CGComboBox)                       \
  X(CGIntDigital, CGPrimitive)                      \
  X(CGDigitalVolume, CGIntDigital)                  \
  X(CGInt64Digital, CGPrimitive)                    \
  X(CGDigitalVolume64, CGInt64Digital)              \
  X(CGSpreader, CGPrimitive)                        \
  X(CGLeftSpreader, CGSpreader)                     \
  X(CGRightSpreader, CGSpreader)                    \
  X(CGBar, CGPrimitive)                             \
  X(CGVBar, CGBar)                                  \
  X(CGHBar, CGBar)                                  \
  X(CGScrollBar, CGGroup)                           \
  X(CGVScrollBar, CGScrollBar)                      \
  X(CGHScrollBar, CGScrollBar)                      \
  X(CGScroll, CGGroup)                              \
  X(CGScrollManager, CGGroup)                       \
  X(CGRowColumn, CGGroup)                           \
  X(CGRadioBox, CGRowColumn)                        \
  X(CGSelector, CGGroup)                            \
  X(CGGroupBox, CGGroup)                            \
  X(CGRadioGroupBox, CGGroupBox)                    \
  X(CGTogGroupBox, CGGroupBox)                      \
  X(CGTabPage, CGGroup)                             \
  X(CGPageController, CGGroup)                      \
  X(CGSkPushButton, CGPushButton)                   \
  X(CGSkButtonLabel, CGButtonLabel)                 \
  X(CGSkIconButton, CGIconButton)                   \
  X(CGSkTogIconButton, CGTogIconButton)             \
  X(CGSkRadioIconButton, CGRadioIconButton)         \
  X(CGSkVolumeUpButton, CGVolumeUpButton)           \
  X(CGSkVolumeDownButton, CGVolumeDownButton)       \
  X(CGSkScrollUpButton, CGScrollUpButton)           \
  X(CGSkScrollDownButton, CGScrollDownButton)       \
  X(CGSkScrollLeftButton, CGScrollLeftButton)       \
  X(CGSkScrollRightButton, CGScrollRightButton)     \
  X(CGSkThinScrollUpButton, CGScrollUpButton)       \
  X(CGSkThinScrollDownButton, CGScrollDownButton)   \
  X(CGSkThinScrollLeftButton, CGScrollLeftButton)   \
  X(CGSkThinScrollRightButton, CGScrollRightButton) \
  X(CGSkText, CGText)                               \
  X(CGSkValue, CGValue)                             \
  X(CGSkIntValue, CGIntValue)                       \
  X(CGSkIntValueEx, CGIntValueEx)                   \
  X(CGSkComboBox, CGComboBox)                       \
  X(CGSkComboBoxEx, CGComboBoxEx)                   \
  X(CGSkDigitalVolume, CGDigitalVolume)             \
  X(CGSkDigitalVolume64, CGDigitalVolume64)         \
  X(CGSkLeftSpreader, CGLeftSpreader)               \
  X(CGSkRightSpreader, CGRightSpreader)             \
  X(CGSkVBar, CGVBar)                               \
  X(CGSkHBar, CGHBar)                               \
  X(CGSkVThinBar, CGVBar)                           \
  X(CGSkHThinBar, CGHBar)                           \
  X(CGSkVScrollBar, CGVScrollBar)                   \
  X(CGSkHScrollBar, CGHScrollBar)                   \
  X(CGSkVThinScrollBar, CGVScrollBar)               \
  X(CGSkHThinScrollBar, CGHScrollBar)               \
  X(CGSkRowColumn, CGRowColumn)                     \
  X(CGSkRadioBox, CGRadioBox)                       \
  X(CGSkGroupBox, CGGroupBox)                       \
  X(CGSkRadioGroupBox, CGRadioGroupBox)             \
  X(CGSkTogGroupBox, CGTogGroupBox)                 \
  X(CGSkTabPage, CGTabPage)                         \
  X(CGSkPageController, CGPageController)           \
  X(CGSkTabButton, CGButton)                        \
  X(CGSkTabButtonLeft, CGSkTabButton)               \
  X(CGSkTabButtonRight, CGSkTabButton)              \
  X(CGSkSplitter, CGPrimitive)                      \
  X(CGSkVSplitter, CGSkSplitter)                    \
  X(CGSkHSplitter, CGSkSplitter)                    \
  X(CGSkProgressBar, CGPrimitive)                   \
  X(CGTreeNode, CGPrimitive)                        \
  X(CGTreeScreen, CGScroll)                         \
  X(CGTreeManager, CGScrollManager)

// The adapter drops the base, since a declaration needs only the name; the #undef that follows
// keeps the name free for other lists.
#define GADGET_DECLARE_RECORD_X(name, base) GADGET_DECLARE_RECORD(name)
// Expands to one extern declaration per entry; a definition in a file that includes this header
// then takes external linkage from the earlier extern, and it may take the address of any record,
// whatever its place in the list.
GADGET_FRAMEWORK_RECORDS(GADGET_DECLARE_RECORD_X)
#undef GADGET_DECLARE_RECORD_X
