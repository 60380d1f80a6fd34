// A recording engine for the tests of the main window's commands: the test
// program defines the engine exports that the commands call, records each
// call with its arguments (its reason, its path) and hands it on to the
// shipped engine library, found after the program (RTLD_NEXT). The user
// interface's objects linked into the program call these definitions.
#ifndef KV_TESTS_UI_ENGINERECORD_H
#define KV_TESTS_UI_ENGINERECORD_H

#include <functional>
#include <string>
#include <vector>

/// Starts a new record.
void clearenginecalls();
/// The calls recorded since, in order: the name and the arguments, blank
/// separated ("ga_canclose 1 /path", "MMIreset 0", "readinstance4ext /path").
/// The run values (setmaxage, setstep) count only when the window thread
/// sets them: the run thread's reset before every load sets them too.
std::vector<std::string> enginecalls();
/// The next MMIreset answers false without reaching the engine.
void failnextreset();
/// What showpop does besides being recorded (nothing when empty): the
/// view the engine would start, played by the test.
void setshowpop(std::function<void()> view);

#endif
