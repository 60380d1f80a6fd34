#ifndef KV_ENGINE_API_HOSTMENU_H
#define KV_ENGINE_API_HOSTMENU_H

#include <cstdint>
#include <initializer_list>

/// The menu descriptor handed to the host's `menufunc`: 35 text pointers,
/// the title, the message, up to 32 items and a null after the last one
/// (pointer 34 is always null, so a full descriptor still ends in null).
/// Every text is a private copy owned by the descriptor; the host copies
/// what it keeps.
inline constexpr int menupointers = 35;
inline constexpr int menumaxitems = 32;
inline constexpr int menumaxpairs = 28;

/// A new descriptor with copies of `title` and `message` and no items;
/// null when memory runs out.
char** newmenu(const char* title, const char* message);

/// Copies the item texts into the descriptor's item entries, at most 32
/// in all; the entry after the last copied item stays null.
/// @return false when memory runs out (the items copied so far stay).
bool addmenuitems(char** menu, std::initializer_list<const char*> items);

/// One item offered on a condition: copied while `offered` is not 0.
struct menuitempair {
  int offered;
  const char* text;
};

/// Copies the item texts of the pairs in order while the flag is not 0 and
/// the text is not null, at most 28 items; the entry after the last copied
/// item stays null.
/// @return false when memory runs out (the items copied so far stay).
bool addmenuitempairs(char** menu, std::initializer_list<menuitempair> items);

/// Frees every text from pointer 0 up to the first null pointer, then the
/// descriptor. Null is allowed.
void freemenu(char** menu);

/// Shows the menu through the host (`dialogactive` raised meanwhile).
/// @return the index of the chosen item from 0, or -1 when cancelled.
/// Thread: any; one dialog at a time.
int32_t showmenu(char** menu);

#endif
