/*
 * Collects output in a fixed buffer and writes it to the descriptor when it fills or the stream is
 * flushed. The first error sticks, and every later drain fails without writing. Flush before
 * destruction, which writes nothing.
 */
#include "platform/descriptor_output.h"

#include <unistd.h>

#include <cerrno>

namespace af::platform {

DescriptorOutput::DescriptorOutput(int descriptor, const StopSignals& stops) : descriptor_(descriptor), stops_(stops) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

int DescriptorOutput::overflow(int c) {
    if (!Drain()) return traits_type::eof();
    if (c != traits_type::eof()) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int DescriptorOutput::sync() { return Drain() ? 0 : -1; }

bool DescriptorOutput::Drain() {
    const char* at = pbase();
    while (error_ == 0 && at < pptr()) {
        const ssize_t written = ::write(descriptor_, at, static_cast<std::size_t>(pptr() - at));
        // A short write moves on by what was taken; a write of 0 bytes ends as EIO.
        if (written > 0) at += written;
        else if (written < 0 && errno == EINTR && stops_.Arrived() == 0) continue;
        else error_ = written < 0 ? errno : EIO;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return error_ == 0;
}

}  // namespace af::platform
