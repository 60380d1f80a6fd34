#ifndef KV_PLATFORM_URLOPENER_H
#define KV_PLATFORM_URLOPENER_H

#include <string>

namespace kvp {

/// Hands an address to the desktop (its web browser, its mail program).
/// The default runs the program named by KV_URL_OPENER, else `xdg-open`
/// from PATH, with the address as its one argument, and answers whether it
/// ran and ended with 0; without such a program it answers false.
class UrlOpener {
public:
  virtual ~UrlOpener() = default;
  virtual bool open(const std::string& url) = 0;
};

/// The opener in use.
UrlOpener& urlopener();
/// Installs an opener (null: the default again). The caller keeps ownership.
void seturlopener(UrlOpener* opener);

} // namespace kvp

#endif
