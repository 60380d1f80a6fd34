/*
 * Opens URLs through a desktop program, unless seturlopener has installed another opener.
 */
#include "platform/urlopener.h"

#include <atomic>
#include <cstdlib>

#include "platform/spawn.h"

namespace kvp {

namespace {

class DesktopOpener : public UrlOpener {
public:
  bool open(const std::string& url) override
  {
    const char* named = std::getenv("KV_URL_OPENER");
    SpawnRequest request;
    request.argv = {named != nullptr && *named != '\0' ? named : "xdg-open", url};
    request.searchpath = true;
    // Waits until the program exits; a program that is not found gives 127 and so false.
    return runprocess(request) == 0;
  }
};

DesktopOpener defaultopener;
std::atomic<UrlOpener*> installedopener{nullptr};

} // namespace

UrlOpener& urlopener()
{
  UrlOpener* opener = installedopener.load(std::memory_order_acquire);
  return opener != nullptr ? *opener : defaultopener;
}

// Pairs with the acquire load in urlopener; null brings the default back.
void seturlopener(UrlOpener* opener) { installedopener.store(opener, std::memory_order_release); }

} // namespace kvp
