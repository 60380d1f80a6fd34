/*
 * Defines the interface's shared flags, all false at start; OnUIThread answers false until
 * UIThreadId holds the calling thread's id.
 */
#include "ui/uiglobals.h"

std::atomic<std::thread::id> UIThreadId{};
std::atomic<bool> InSyncCall{false};
std::atomic<bool> GARunning{false};
std::atomic<bool> GAOnHold{false};
std::atomic<bool> ShuttingDown{false};
std::atomic<bool> HostDialogOpen{false};
std::atomic<bool> MsgBoxOpen{false};
std::atomic<bool> MenuQuit{false};

bool OnUIThread()
{
  return std::this_thread::get_id() == UIThreadId.load();
}
