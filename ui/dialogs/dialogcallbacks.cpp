/*
 * Carries two engine callbacks over to the window thread. Arguments are copied or converted on the
 * calling thread first, and the lambdas then work on those copies. The editor's outcome returns as
 * the modal result, the context index and the values handed back on Cancel.
 */
#include "ui/dialogs/dialogcallbacks.h"

#include <memory>

#include "ui/dialogs/dialogengine.h"
#include "ui/dialogs/modalresult.h"
#include "ui/dialogs/paramedt.h"
#include "ui/dialogs/thtaskfm.h"
#include "ui/enginetext.h"
#include "ui/hostcallbacks.h"
#include "ui/mainform.h"
#include "ui/parameditinput.h"
#include "ui/runglobals.h"
#include "ui/synccall.h"
#include "ui/uiglobals.h"

namespace {

// The wizard state a load shows.
constexpr int loadingstate = 3;

} // namespace

int32_t MMIParamEdit(const char* title, uint8_t flag, const char* const* names, const char* const* values,
                     const char* const* helps, uint8_t flag2, char* buffer, const char* const* contexts,
                     const char* contexttext, int32_t* contextindex)
{
  const ParamEditInput input =
      CopyParamEditInput(title, flag, names, values, helps, flag2, buffer, contexts, contexttext, contextindex);
  return AnswerOnWindowThread<int32_t>(mrAbort, [&]() -> int32_t {
    // Uses the run's editor if there is one, else one made for this call; `own` outlives edit()
    // because the context is read from the form afterwards.
    TParamEditForm* form = ParamEditForm;
    std::unique_ptr<TParamEditForm> own;
    if (form == nullptr) {
      own = std::make_unique<TParamEditForm>();
      form = own.get();
    }
    int32_t result = 0;
    {
      const QString name = EngineText(input.title);
      BoxOnScreen editor(name.isEmpty() ? QString("Parameters") : name);
      result = form->edit(input);
    }
    // Edits have already sent their texts to the engine, so Cancel sends the original ones again.
    if (result == mrCancel)
      for (int entry = 0; entry < input.count(); ++entry)
        if (input.values[entry] != nullptr)
          dialogengine().paramentryinput(entry, input.values[entry], 1);
    if (input.hascontext && form->contextshown())
      *contextindex = form->contextindex();
    const uint8_t command = RunCommand.load();
    // Tested whatever the result was, so a load shows its state after Cancel or Abort too.
    if (GARunning.load() && (command == rcLoadFile || command == rcExternalData || command == rcLoadPopulation))
      if (TForm1* main = Form1.load())
        main->ShowWizardState(loadingstate);
    return result;
  });
}

void MMIRunThreadProgress(int32_t a, int32_t b, uint8_t c, const char* text)
{
  const QString name = EngineText(text);
  RunOnWindowThread([&] {
    // The form is looked up here, on the thread that owns it.
    if (ThTaskForm != nullptr && ThTaskForm->isVisible())
      ThTaskForm->progress(a, b, c, name);
  });
}
