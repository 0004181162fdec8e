// What /proc tells of a process of the program under test: whether it sleeps
// waiting for a key, and the counters compared between the steps of a run.
#pragma once

#include <sys/types.h>

#include <vector>

namespace af::testing {

// Asleep in a read of its terminal (on any descriptor: some shells keep their
// own copy of it), or in a poll or select without a timeout.
bool WaitingForKey(pid_t pid);
// Its context switches, voluntary or not: when they change, it has run.
long ContextSwitches(pid_t pid);
// The bytes it has written so far, to its terminal and its files alike; -1
// when /proc does not say.
long BytesWritten(pid_t pid);
// Its peak resident memory so far (VmHWM), in KiB; -1 when /proc does not say.
long PeakResidentKiB(pid_t pid);
std::vector<pid_t> ChildrenOf(pid_t pid);

}  // namespace af::testing
