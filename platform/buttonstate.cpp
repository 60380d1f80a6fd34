/*
 * Keeps one atomic flag that any thread may read without a lock.
 */
#include "platform/buttonstate.h"

#include <atomic>

namespace {

std::atomic<bool> leftdown{false};

} // namespace

namespace kvp {

bool leftbuttondown() { return leftdown.load(); }

void setleftbuttondown(bool down) { leftdown.store(down); }

} // namespace kvp
