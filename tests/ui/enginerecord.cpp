/*
 * Puts a recorder in front of a set of C engine exports: a definition here adds a line to one
 * shared list and calls the library's function of the same name, looked up on first use and kept
 * in a local static. MMIreset can be made to answer 0 once instead, and showpop is not passed on
 * at all. The list is filled from several threads, so one mutex guards it; it is held only to
 * append, clear or copy, so an engine call may come back into these definitions without a
 * deadlock. Clear the list and arm the reset or the view before the command under test, then read.
 */
#include "tests/ui/enginerecord.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

#include "engine/api/tavumgga.h"
#include "ui/uiglobals.h"

namespace {

std::mutex lock;
std::vector<std::string> calls;
std::atomic<bool> resetfails{false};
std::function<void()> showpopview;

void record(std::string call)
{
  std::lock_guard<std::mutex> held(lock);
  calls.push_back(std::move(call));
}

std::string text(const void* value)
{
  // Null adds nothing, not even the blank: "saveinstance" for null, "saveinstance /a" for "/a".
  return value != nullptr ? " " + std::string(static_cast<const char*>(value)) : std::string();
}

// The shipped engine's export of that name.
template <class F>
F next(const char* name)
{
  // RTLD_NEXT searches behind the object that holds this code; a default search could find the
  // definition here again and recurse without end. F must be the export's exact type, since the
  // cast checks nothing.
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

void failnextreset()
{
  resetfails = true;
}

void setshowpop(std::function<void()> view)
{
  showpopview = std::move(view);
}

void clearenginecalls()
{
  std::lock_guard<std::mutex> held(lock);
  calls.clear();
}

std::vector<std::string> enginecalls()
{
  std::lock_guard<std::mutex> held(lock);
  // The copy is complete before the guard lets go, so the caller can read it while other threads
  // go on recording.
  return calls;
}

extern "C" {

int32_t ga_canclose(int32_t reason, intptr_t value)
{
  // A value other than 0 is read here as the address of a C string; the engine gets the number
  // unchanged.
  record("ga_canclose " + std::to_string(reason) + text(reinterpret_cast<const void*>(value)));
  static const auto real = next<int32_t (*)(int32_t, intptr_t)>("ga_canclose");
  return real(reason, value);
}

uint8_t MMIreset(int32_t flag)
{
  record("MMIreset " + std::to_string(flag));
  // Reads and lowers the flag in one step, so an armed failure is used up by exactly one call,
  // which is on record already.
  if (resetfails.exchange(false))
    return 0;
  static const auto real = next<uint8_t (*)(int32_t)>("MMIreset");
  return real(flag);
}

intptr_t readinstance4ext(const char* path)
{
  record("readinstance4ext" + text(path));
  static const auto real = next<intptr_t (*)(const char*)>("readinstance4ext");
  return real(path);
}

intptr_t randinstance4ext(void)
{
  record("randinstance4ext");
  static const auto real = next<intptr_t (*)()>("randinstance4ext");
  return real();
}

void setmaxage(int32_t n)
{
  // Only the record depends on the thread; the engine gets the value either way.
  if (OnUIThread())
    record("setmaxage " + std::to_string(n));
  static const auto real = next<void (*)(int32_t)>("setmaxage");
  real(n);
}

void setstep(int32_t n)
{
  if (OnUIThread())
    record("setstep " + std::to_string(n));
  static const auto real = next<void (*)(int32_t)>("setstep");
  real(n);
}

void setpopsavestep(int32_t n)
{
  record("setpopsavestep " + std::to_string(n));
  static const auto real = next<void (*)(int32_t)>("setpopsavestep");
  real(n);
}

void setgrdepth16(int32_t flag)
{
  record("setgrdepth16 " + std::to_string(flag));
  static const auto real = next<void (*)(int32_t)>("setgrdepth16");
  real(flag);
}

int32_t runtool(int32_t n)
{
  record("runtool " + std::to_string(n));
  static const auto real = next<int32_t (*)(int32_t)>("runtool");
  return real(n);
}

int32_t runhelp(int32_t n)
{
  record("runhelp " + std::to_string(n));
  static const auto real = next<int32_t (*)(int32_t)>("runhelp");
  return real(n);
}

void interruptrequest(void)
{
  record("interruptrequest");
  static const auto real = next<void (*)()>("interruptrequest");
  real();
}

uint8_t saveinstance(const char* path)
{
  record("saveinstance" + text(path));
  static const auto real = next<uint8_t (*)(const char*)>("saveinstance");
  return real(path);
}

uint8_t savepopulation(const char* path)
{
  record("savepopulation" + text(path));
  static const auto real = next<uint8_t (*)(const char*)>("savepopulation");
  return real(path);
}

void setwebbrowserexe(const char* path)
{
  record("setwebbrowserexe" + text(path));
  static const auto real = next<void (*)(const char*)>("setwebbrowserexe");
  real(path);
}

int32_t calluserfunc(void)
{
  record("calluserfunc");
  static const auto real = next<int32_t (*)()>("calluserfunc");
  return real();
}

const char* getdatafromclipboard(void)
{
  static const auto real = next<const char* (*)()>("getdatafromclipboard");
  const char* path = real();
  // Recorded once the engine has answered, so calls recorded during the fetch stand before this
  // one.
  record("getdatafromclipboard");
  return path;
}

void showpop(void)
{
  // The view itself asks and waits for the user: it is recorded, not run,
  // unless the test plays it.
  record("showpop");
  // Runs on the caller's thread with the mutex free, so the view may call recorded exports; they
  // follow "showpop" in the list.
  if (showpopview)
    showpopview();
}

uint8_t savesolindi(int32_t member, const char* path)
{
  record("savesolindi " + std::to_string(member) + text(path));
  static const auto real = next<uint8_t (*)(int32_t, const char*)>("savesolindi");
  return real(member, path);
}

} // extern "C"
