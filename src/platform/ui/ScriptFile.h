#pragma once

#include <iosfwd>

#include "platform/ui/TestingToolkit.h"

namespace payrun::platform::ui {

// A testing toolkit's script and records as text, so that a program whose
// windows run in another module (a library loaded with dlopen) can be
// driven and checked from outside.
//
// Script, one instruction per line ("#" starts a comment):
//   box ANSWER [TEXT]        the next message box is answered with ANSWER
//                            (OK, Cancel, Yes, No ...); with TEXT its text must contain it
//   defaults                 unscripted message boxes take their default button
//   modal FORM STEP; STEP    the next modal run of window FORM; steps are
//                            press BUTTON | select COMBO INDEX-OR-VALUE |
//                            input CONTROL VALUE | key esc | key enter | close
//   key esc                  an Esc key for the next ProcessMessages
//   preview STEP; STEP       the next report preview; steps are
//                            save PATH (Save as PDF; a file that is there
//                            is asked about, left unanswered and kept) |
//                            replace PATH (the same, answering Yes: the file
//                            must be there) | keep PATH (answering No) | print
// A line that is none of these raises EPayrunError naming its number.
void LoadTestingScript(TTestingToolkit& toolkit, std::istream& script);

// Records, one per line, boxes first, then windows, then report previews,
// then failures:
//   box KIND ANSWER CAPTION|TEXT          (line breaks in TEXT written as \n)
//   form NAME modal|shown RESULT CAPTION
//   control FORM.CONTROL PROPERTY=VALUE   (one line per property at show time)
//   preview TITLE
//   page NUMBER TEXT                      (one line per page of the preview above)
//   action save PATH | action print       (what was done there, " (failed)" added
//                                         when it raised its error, " (replaced)" or
//                                         " (kept)" for a file that was there)
//   failure MESSAGE
void WriteTestingRecord(const TTestingToolkit& toolkit, std::ostream& out);

}  // namespace payrun::platform::ui
