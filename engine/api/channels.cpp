// The four message channels the engine talks to the user through.
#include "engine/api/channels.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "engine/api/callbacks.h"
#include "engine/api/runflags.h"
#include "platform/holdgate.h"
#include "platform/timedsemaphore.h"

std::atomic<uint8_t> dialogactive{0};
std::atomic<uint8_t> monitoravailable{0};

namespace {

// Room of the texts the host receives, as the host expects them: longer
// texts are cut.
constexpr size_t questionroom = 1036;
constexpr size_t logroom = 1025;
constexpr size_t workroom = 259;

constexpr std::chrono::milliseconds channelwait{2000};

std::atomic<kvp::TimedSemaphore*> logsemaphore{nullptr};
std::atomic<kvp::TimedSemaphore*> worksemaphore{nullptr};

// Questions and messages may come from worker threads too; one at a time.
std::recursive_mutex dialogmutex;

// Holds a channel semaphore for one delivery. A wait that times out goes on
// without it, and then nothing is released.
class channelturn {
public:
  explicit channelturn(kvp::TimedSemaphore* semaphore)
      : semaphore_(semaphore), acquired_(semaphore != nullptr && semaphore->acquirefor(channelwait))
  {
  }
  ~channelturn()
  {
    if (acquired_)
      semaphore_->release();
  }
  channelturn(const channelturn&) = delete;
  channelturn& operator=(const channelturn&) = delete;

private:
  kvp::TimedSemaphore* semaphore_;
  bool acquired_;
};

// The semaphores go with the library, so that unloading it leaves nothing
// behind; later deliveries, if any, go out without waiting.
struct semaphoreowner {
  ~semaphoreowner()
  {
    delete logsemaphore.exchange(nullptr);
    delete worksemaphore.exchange(nullptr);
  }
} semaphores;

} // namespace

void createchannelsemaphores()
{
  if (logsemaphore.load() == nullptr)
    logsemaphore.store(new kvp::TimedSemaphore(1, 1));
  if (worksemaphore.load() == nullptr)
    worksemaphore.store(new kvp::TimedSemaphore(1, 1));
}

void stripemphasis(char* text)
{
  char* to = text;
  for (const char* from = text; *from != '\0'; ++from)
    if (*from != emphasis)
      *to++ = *from;
  *to = '\0';
}

bool askyn(int, const char* format, ...)
{
  char text[questionroom];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  stripemphasis(text);

  std::lock_guard lock(dialogmutex);
  kvp::HoldBlock block;
  dialogactive = 1;
  bool yes = hostcall(ynfunc)(text, 0, 0) != 0;
  dialogactive = 0;
  return yes;
}

void showmsg(int, const char* format, ...)
{
  char text[questionroom];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  stripemphasis(text);

  std::lock_guard lock(dialogmutex);
  kvp::HoldBlock block;
  dialogactive = 1;
  hostcall(msgfunc)(text, 0, 0);
  dialogactive = 0;
}

void txtwrite(uint32_t style, const char* format, ...)
{
  if (fastabortflag.load(std::memory_order_acquire) != 0)
    return;
  char text[logroom];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);

  kvp::HoldBlock block;
  channelturn turn(logsemaphore.load(std::memory_order_acquire));
  hostcall(txtwritefunc)(style, text);
}

void worktext(const char* format, ...)
{
  if (monitoravailable.load(std::memory_order_acquire) == 0)
    return;
  char text[workroom];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);

  kvp::HoldBlock block;
  channelturn turn(worksemaphore.load(std::memory_order_acquire));
  hostcall(workwritefunc)(text);
}

void reportnotdefined() { showmsg(-1, "Procedure %cnot defined.%c ", emphasis, emphasis); }

extern "C" TAVU_API void setmonitoravailable(int32_t flag)
{
  monitoravailable.store(static_cast<uint8_t>(flag & 0xFF), std::memory_order_release);
}
