// What an operation on the board tells its caller: how it ended, and what
// there is to say about it, in the order it happened. The operations take no
// screen: the interactive program shows each notice in a box, a command
// writes each as a line, and both learn how it ended from the ending alone.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/failure_causes.h"

namespace af::files {

struct Notice {
    std::string text;   // as the program says it
    bool beep = false;  // a beep comes before it
    // The failure it tells of, with its path and the system's reason; none
    // when it tells of no failed file operation.
    std::optional<FailureCause> cause = {};
};

enum class Ending {
    kDone,        // it did what was asked
    kBusy,        // another copy holds the board; nothing was done
    kRefused,     // the board's files as they stand let nothing be done
    kOutOfRange,  // what was asked is outside what the operation allows; nothing was done
    kStopped,     // it ended part way, stopped or by a failure; what was done stands
};

struct Outcome {
    Ending ending = Ending::kDone;
    std::vector<Notice> notices;

    bool Done() const { return ending == Ending::kDone; }
    Outcome& Tell(Notice notice) {
        notices.push_back(std::move(notice));
        return *this;
    }
    // Everything `other` says, after what this says; its ending stands.
    Outcome& Then(Outcome other) {
        for (Notice& notice : other.notices) notices.push_back(std::move(notice));
        ending = other.ending;
        return *this;
    }
};

// An outcome that ends as given after one notice.
inline Outcome EndedWith(Ending ending, Notice notice) {
    Outcome outcome{ending, {}};
    outcome.Tell(std::move(notice));
    return outcome;
}

}  // namespace af::files
