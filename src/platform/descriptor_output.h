// An output stream's buffer over a file descriptor that keeps the system's
// error of the write that failed, so that output which could not be written
// (a full disk, a closed pipe) is told with its cause.
#pragma once

#include <array>
#include <streambuf>

#include "platform/stop_signals.h"

namespace af::platform {

class DescriptorOutput : public std::streambuf {
public:
    // A write that a signal interrupts is tried again, unless the signal is
    // one of `stops`: then the output is lost with EINTR, and the run stops
    // instead of waiting on a reader that takes nothing.
    DescriptorOutput(int descriptor, const StopSignals& stops);
    DescriptorOutput(const DescriptorOutput&) = delete;
    DescriptorOutput& operator=(const DescriptorOutput&) = delete;

    // The error of the first write that failed; 0 while none has.
    int Error() const { return error_; }

protected:
    int overflow(int c) override;
    int sync() override;

private:
    // Writes out what the buffer holds; false once a write has failed (what
    // follows is dropped).
    bool Drain();

    int descriptor_;
    const StopSignals& stops_;
    int error_ = 0;
    std::array<char, 64 * 1024> buffer_{};
};

}  // namespace af::platform
