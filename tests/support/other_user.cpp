/*
 * Forks a child that gives up root, runs a callback there and sends its string back through a
 * pipe, where end of file marks the end of the answer. InAnotherUsersProcess reaps the child
 * before it returns; AnotherUsersHold keeps it alive on a second pipe until the destructor closes
 * that.
 */
#include "other_user.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace af::testing {
namespace {

constexpr uid_t kNobody = 65534;

// The order matters: once setuid has given up root, the two group calls would be refused. A
// process that is not root changes nothing and counts as a success.
bool BecomeNobody() {
    return ::geteuid() != 0 || (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0);
}

void WriteAll(int fd, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

}  // namespace

AnotherUsersHold::AnotherUsersHold(const std::function<std::string()>& take) {
    int answer[2], release[2];
    if (::pipe(answer) != 0 || ::pipe(release) != 0) {
        answer_ = "no pipe to the child";
        return;
    }
    // Empties the stdio buffers first, or the child would inherit unwritten text that could come
    // out twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        answer_ = "no child process";
        return;
    }
    if (child == 0) {
        ::close(answer[0]);
        ::close(release[1]);
        WriteAll(answer[1], BecomeNobody() ? take() : "the child could not become nobody");
        ::close(answer[1]);
        char c;
        // Nothing is ever written to this pipe, so the read blocks until its last write end
        // closes, which a dying parent does too.
        while (::read(release[0], &c, 1) > 0) {
        }
        ::_exit(0);
    }
    ::close(answer[1]);
    ::close(release[0]);
    child_ = child;
    release_ = release[1];
    answer_ = ReadAll(answer[0]);  // until the child has taken what it holds
    ::close(answer[0]);
}

AnotherUsersHold::~AnotherUsersHold() {
    // Closing comes before waiting: the child ends only on that end of file, so the other order
    // would wait forever.
    if (release_ >= 0) ::close(release_);
    if (child_ > 0) ::waitpid(child_, nullptr, 0);
}

std::string InAnotherUsersProcess(const std::function<std::string()>& body) {
    int channel[2];
    if (::pipe(channel) != 0) return "no pipe to the child";
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return "no child process";
    if (child == 0) {
        ::close(channel[0]);
        std::string answer;
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            answer = "the child could not become nobody";
        else
            answer = body();
        for (std::size_t done = 0; done < answer.size();) {
            const ssize_t n = ::write(channel[1], answer.data() + done, answer.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A crash in `body` can leave the answer empty, which would pass for success without this
    // text.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) answer += " (the child ended abnormally)";
    return answer;
}

}  // namespace af::testing
