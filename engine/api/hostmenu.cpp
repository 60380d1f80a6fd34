// The menus the engine shows through its host.
#include "engine/api/hostmenu.h"

#include <cstdlib>
#include <cstring>

#include "engine/api/callbacks.h"
#include "engine/api/channels.h"

namespace {

char* copytext(const char* text)
{
  // Null text becomes an empty copy, since a null entry would end the list early; a null result
  // therefore means only that memory ran out.
  const char* source = text != nullptr ? text : "";
  size_t size = std::strlen(source) + 1;
  char* copy = static_cast<char*>(std::malloc(size));
  if (copy != nullptr)
    std::memcpy(copy, source, size);
  return copy;
}

// The first free item entry of the descriptor.
int firstfreeitem(char** menu)
{
  // Entries 0 and 1 hold title and message. With 32 items this returns 34, which the callers'
  // limits turn away.
  int slot = 2;
  while (slot < 2 + menumaxitems && menu[slot] != nullptr)
    ++slot;
  return slot;
}

} // namespace

char** newmenu(const char* title, const char* message)
{
  // Zeroed memory keeps the entry after the last text null, which firstfreeitem and freemenu rely
  // on.
  char** menu = static_cast<char**>(std::calloc(menupointers, sizeof(char*)));
  if (menu == nullptr)
    return nullptr;
  menu[0] = copytext(title);
  // Skipping the message when the title failed lets one check cover both failures.
  menu[1] = menu[0] != nullptr ? copytext(message) : nullptr;
  if (menu[1] == nullptr) {
    freemenu(menu);
    return nullptr;
  }
  return menu;
}

bool addmenuitems(char** menu, std::initializer_list<const char*> items)
{
  if (menu == nullptr)
    return false;
  int slot = firstfreeitem(menu);
  for (const char* item : items) {
    if (slot >= 2 + menumaxitems)
      break;
    menu[slot] = copytext(item);
    if (menu[slot] == nullptr)
      return false;
    ++slot;
  }
  return true;
}

bool addmenuitempairs(char** menu, std::initializer_list<menuitempair> items)
{
  if (menu == nullptr)
    return false;
  int slot = firstfreeitem(menu);
  for (const menuitempair& item : items) {
    // The first pair not offered ends the list: {1, "A"}, {0, "B"}, {1, "C"} adds only "A". Items
    // added earlier count towards the 28.
    if (item.offered == 0 || item.text == nullptr || slot >= 2 + menumaxpairs)
      break;
    menu[slot] = copytext(item.text);
    if (menu[slot] == nullptr)
      return false;
    ++slot;
  }
  return true;
}

void freemenu(char** menu)
{
  if (menu == nullptr)
    return;
  for (int i = 0; i < menupointers && menu[i] != nullptr; ++i)
    std::free(menu[i]);
  std::free(menu);
}

int32_t showmenu(char** menu)
{
  dialogactive = 1;
  int32_t chosen = hostcall(menufunc)(menu);
  dialogactive = 0;
  return chosen;
}
