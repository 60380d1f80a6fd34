/*
 * Turns a request's raw pointer arrays into null-ended vectors that share one index, where the
 * names alone decide the number of entries.
 */
#include "ui/parameditinput.h"

ParamEditInput CopyParamEditInput(const char* title, uint8_t flag, const char* const* names,
                                  const char* const* values, const char* const* helps, uint8_t flag2,
                                  const char* buffer, const char* const* contexts, const char* contexttext,
                                  const int32_t* contextindex)
{
  ParamEditInput input;
  input.title = title;
  input.flag = flag;
  input.flag2 = flag2;
  input.hascontext = contextindex != nullptr;

  // Each vector starts with a lone null entry; left in place, it would end the table before its
  // first entry and make count() one too high.
  input.names.clear();
  input.values.clear();
  input.helps.clear();
  for (int i = 0; names && i < ParamEditInput::maxentries && names[i]; ++i) {
    input.names.push_back(names[i]);
    input.values.push_back(values ? values[i] : nullptr);
    input.helps.push_back(helps ? helps[i] : nullptr);
  }
  input.names.push_back(nullptr);
  input.values.push_back(nullptr);
  input.helps.push_back(nullptr);

  if (input.hascontext) {
    input.contextbytes = buffer;
    input.contexts.clear();
    // Takes 33 choices at most, so the null added below brings the table to 34.
    for (int i = 0; contexts && i < ParamEditInput::arrayroom - 1 && contexts[i]; ++i)
      input.contexts.push_back(contexts[i]);
    input.contexts.push_back(nullptr);
    input.contextlabel = contexttext;
    input.contextindex = *contextindex;
  }
  return input;
}
