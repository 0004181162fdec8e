/*
 * Gathers what the toolkit's message boxes and the operations say while a command runs, and prints
 * it at the end. Boxes reach messages_ through the sink set in the constructor, notices through
 * Tell; Report writes both out and then clears them. Failure texts are matched to the causes the
 * file conventions keep, so that an error line can be made from the cause instead of the box's
 * text.
 */
#include "frame/command_session.h"

#include <algorithm>

#include "frame/command_texts.h"
#include "platform/cp437.h"

namespace af::frame {

CommandSession::CommandSession(CommandContext& context)
    : context_(context), toolkit_(console_, keys_), program_(toolkit_, context.fs, context.env, shell_) {
    toolkit_.SendMessagesTo(this);
}

// Only FatalExit is turned into false; other exceptions pass on to the caller.
bool CommandSession::Run(const std::function<void()>& operation) {
    try {
        operation();
        return true;
    } catch (const files::FatalExit&) {
        return false;
    }
}

const files::FailureCause* CommandSession::CauseOf(std::string_view message) const {
    // A failure's box says "Error: " (fatal) or "Error " before what its cause keeps.
    for (const std::string_view prefix : {"Error: ", "Error "}) {
        if (message.substr(0, prefix.size()) != prefix) continue;
        const std::string_view failure = message.substr(prefix.size());
        for (const files::FailureCause& cause : program_.files.Causes().All())
            if (cause.message == failure) return &cause;
    }
    return nullptr;
}

const files::FailureCause* CommandSession::Kept(const files::FailureCause& cause) const {
    const std::vector<files::FailureCause>& causes = program_.files.Causes().All();
    // Starts behind the causes an earlier Report dealt with. Report compares addresses, so the
    // pointer returned must lead into the kept list itself.
    for (std::size_t k = causesReported_; k < causes.size(); ++k)
        if (causes[k] == cause) return &causes[k];
    return nullptr;
}

void CommandSession::Tell(const files::Outcome& outcome) {
    messages_.insert(messages_.end(), outcome.notices.begin(), outcome.notices.end());
}

void CommandSession::Report(bool done) {
    const std::vector<files::FailureCause>& causes = program_.files.Causes().All();
    std::vector<const files::FailureCause*> told;
    for (const files::Notice& message : messages_) {
        if (done) {
            context_.out << platform::Utf8FromCp437(message.text) << '\n';
        } else if (message.cause) {
            context_.err << files::FailureLine(*message.cause, context_.workDir);
            if (const files::FailureCause* kept = Kept(*message.cause)) told.push_back(kept);
        } else if (const files::FailureCause* cause = CauseOf(message.text)) {
            context_.err << files::FailureLine(*cause, context_.workDir);
            told.push_back(cause);
        } else {
            context_.err << command_texts::ProgramPrefix() << platform::Utf8FromCp437(message.text) << '\n';
        }
    }
    // Causes that no message led to still get a line; those in told have theirs already.
    if (!done)
        for (std::size_t k = causesReported_; k < causes.size(); ++k)
            if (std::find(told.begin(), told.end(), &causes[k]) == told.end())
                context_.err << files::FailureLine(causes[k], context_.workDir);
    // Moved on after success too, so a later report does not add lines for these causes unasked.
    causesReported_ = causes.size();
    messages_.clear();
    context_.out.flush();
    context_.err.flush();
}

void CommandSession::Complain(std::string_view text) {
    context_.err << command_texts::ProgramPrefix() << platform::Utf8FromCp437(text) << '\n';
    context_.err.flush();
}

}  // namespace af::frame
