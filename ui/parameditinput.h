#ifndef KV_UI_PARAMEDITINPUT_H
#define KV_UI_PARAMEDITINPUT_H

#include <cstdint>
#include <vector>

/// What the parameter editor shows, taken from the engine's request
/// (`parameditfunc`). The texts stay the engine's: they live for the call,
/// and the editor is modal within it.
///
/// The engine's pointer arrays hold up to 34 entries and end at a null
/// entry; only the entries up to that null are read, so a shorter array is
/// never read past its end.
struct ParamEditInput {
  /// The most entries the editor lists.
  static constexpr int maxentries = 32;
  /// The room of the engine's pointer arrays.
  static constexpr int arrayroom = 34;

  const char* title = nullptr;
  uint8_t flag = 0, flag2 = 0; // the request's two flags, as given
  /// The entries' names, current values and help texts, each table ended by
  /// a null entry.
  std::vector<const char*> names{nullptr}, values{nullptr}, helps{nullptr};
  /// A context choice was asked for (the request gave a context index).
  bool hascontext = false;
  const char* contextbytes = nullptr; // one context number per entry
  std::vector<const char*> contexts{nullptr}; // the choices, ended by a null entry
  const char* contextlabel = nullptr;
  int32_t contextindex = 0; // the current context (255 = the first)

  /// The number of entries.
  int count() const { return static_cast<int>(names.size()) - 1; }
};

/// Copies a `parameditfunc` request, with the arguments of that slot.
/// Entries are taken while their name is not null, at most 32; a null value
/// or help array gives null texts. The context part is taken only when
/// `contextindex` is given.
ParamEditInput CopyParamEditInput(const char* title, uint8_t flag, const char* const* names,
                                  const char* const* values, const char* const* helps, uint8_t flag2,
                                  const char* buffer, const char* const* contexts, const char* contexttext,
                                  const int32_t* contextindex);

#endif
