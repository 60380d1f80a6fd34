#include "ui/formcallbacks.h"

#include <QMetaObject>
#include <QString>
#include <QStringList>

#include "engine/api/hostmenu.h"
#include "engine/api/tavumgga.h"
#include "ui/dialogs/dialogcallbacks.h"
#include "ui/enginetext.h"
#include "ui/hostcallbacks.h"
#include "ui/mainform.h"
#include "ui/runglobals.h"
#include "ui/synccall.h"
#include "ui/txtlog.h"
#include "ui/uiglobals.h"
#include "ui/worktext.h"

namespace {

// Runs `work` with the main window on the window thread.
void withform(const std::function<void(TForm1&)>& work)
{
  RunOnWindowThread([&] {
    if (TForm1* form = Form1.load())
      work(*form);
  });
}

// A user menu is on screen (window thread).
bool menuopen = false;

} // namespace

void MMIOrderlyQuitRequest()
{
  withform([](TForm1& form) {
    if (GARunning.load()) {
      ShowBox(BoxKind::error, "Please stop the algorithm first.", ButtonOk);
      return;
    }
    WriteTxtLog(0, "Orderly Quit Requested.\n");
    form.close();
  });
}

void MMIWorkWrite(const char* text)
{
  RunOnWindowThread([&] { WriteWorkText(text); });
}

int32_t MMIMenu(char** menu)
{
  if (!menu)
    return -1;
  // The descriptor's texts, copied while the engine's call lasts.
  QString caption = EngineText(menu[0]);
  if (menu[1] && menu[1][0] != '\0')
    caption += "   " + EngineText(menu[1]);
  QStringList items;
  for (int i = 2; i < 2 + menumaxitems && menu[i]; ++i)
    items.append(EngineText(menu[i]));
  // Handed over from the run thread, the user's abort also ends the run.
  const bool fromrun = GARunning.load() && !OnUIThread() && !InSyncCall.load();
  int32_t answer = -1;
  RunOnWindowThread([&] {
    if (menuopen || QuitRequested.load())
      return;
    menuopen = true;
    answer = prompts().menu(caption, items, 0);
    menuopen = false;
    if (answer != -1)
      return;
    MenuQuit = true;
    if (!fromrun)
      return;
    // The engine reads the abort as no choice and would go on with its
    // work: the main window closes once this call has returned, and its
    // close, seeing the menu's abort, shuts down without a result.
    QuitRequested = true;
    if (TForm1* form = Form1.load())
      QMetaObject::invokeMethod(form, [form] { form->close(); }, Qt::QueuedConnection);
  });
  return answer;
}

void MMIRegisterTool(const char* caption)
{
  withform([&](TForm1& form) { form.registertool(EngineText(caption)); });
}

void MMIRegisterHelp(const char* caption)
{
  withform([&](TForm1& form) { form.registerhelp(EngineText(caption)); });
}

void MMISetToolbarState(const uint8_t* states, const char* open, const char* run, const char* stop,
                        const char* save, const char* info, const char* exit)
{
  std::optional<TForm1::ToolbarState> state;
  if (states) {
    state.emplace();
    std::copy(states, states + state->buttons.size(), state->buttons.begin());
    for (const char* text : {open, run, stop, save, info, exit})
      state->texts.append(EngineText(text));
  }
  withform([&](TForm1& form) { form.settoolbarstate(state); });
}

void MMIRunThreadCall(int32_t, intptr_t a, intptr_t b)
{
  withform([&](TForm1& form) {
    if (GARunning.load() || form.runthreadbusy())
      return;
    TaskArgA = a;
    TaskArgB = b;
    form.startrun(rcThreadTask);
  });
}

void RegisterFormCallbacks()
{
  setorderlyquitrequestfunc(MMIOrderlyQuitRequest);
  setworkwritefunc(MMIWorkWrite);
  setmenufunc(MMIMenu);
  setregistertoolfunc(MMIRegisterTool);
  setregisterhelpfunc(MMIRegisterHelp);
  setsettoolbarstatefunc(MMISetToolbarState);
  setrunthreadprogressfunc(MMIRunThreadProgress);
}
