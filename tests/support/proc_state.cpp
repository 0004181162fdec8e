#include "proc_state.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>

namespace af::testing {
namespace {

std::string ReadProc(pid_t pid, const std::string& what) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + what);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The number after "name:" in a /proc file of "name: value" lines.
long Field(const std::string& text, const std::string& name) {
    const auto at = text.find(name);
    return at == std::string::npos ? -1 : std::stol(text.substr(at + name.size()));
}

std::string LinkOf(pid_t pid, unsigned long long fd) {
    char target[256] = {};
    const std::string path = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

// Which calls wait for a key, and whether these arguments wait without a
// timeout. Some calls exist only on some architectures.
bool WaitsForKey(pid_t pid, long call, const std::array<unsigned long long, 6>& a) {
    switch (call) {
        case SYS_read:  // read(fd, buffer, count)
            return a[0] == 0 || LinkOf(pid, a[0]) == LinkOf(pid, 0);
#ifdef SYS_poll
        case SYS_poll:  // poll(fds, n, timeout): -1, however wide it shows
            return (a[2] & 0xFFFFFFFFull) == 0xFFFFFFFFull;
#endif
#ifdef SYS_ppoll
        case SYS_ppoll:  // ppoll(fds, n, timeout, mask)
#endif
#ifdef SYS_ppoll_time64
        case SYS_ppoll_time64:
#endif
            return a[2] == 0;
#ifdef SYS_select
        case SYS_select:  // select(n, read, write, except, timeout)
#endif
#ifdef SYS_pselect6
        case SYS_pselect6:  // pselect6(n, read, write, except, timeout, mask)
#endif
#ifdef SYS_pselect6_time64
        case SYS_pselect6_time64:
#endif
            return a[4] == 0;
        default:
            return false;
    }
}

}  // namespace

bool WaitingForKey(pid_t pid) {
    const std::string stat = ReadProc(pid, "stat");
    const auto paren = stat.rfind(')');
    if (paren == std::string::npos || paren + 2 >= stat.size() || stat[paren + 2] != 'S') return false;
    std::istringstream syscall(ReadProc(pid, "syscall"));
    long call = -1;
    if (!(syscall >> call)) return false;
    std::array<unsigned long long, 6> args{};
    for (auto& arg : args) syscall >> std::hex >> arg;
    return WaitsForKey(pid, call, args);
}

long ContextSwitches(pid_t pid) {
    std::istringstream status(ReadProc(pid, "status"));
    long total = 0;
    std::string line;
    while (std::getline(status, line)) {
        if (line.find("ctxt_switches:") != std::string::npos) total += std::stol(line.substr(line.find(':') + 1));
    }
    return total;
}

long BytesWritten(pid_t pid) { return Field(ReadProc(pid, "io"), "wchar:"); }

long PeakResidentKiB(pid_t pid) { return Field(ReadProc(pid, "status"), "VmHWM:"); }

std::vector<pid_t> ChildrenOf(pid_t pid) {
    std::istringstream in(ReadProc(pid, "task/" + std::to_string(pid) + "/children"));
    std::vector<pid_t> children;
    pid_t child = 0;
    while (in >> child) children.push_back(child);
    return children;
}

}  // namespace af::testing
