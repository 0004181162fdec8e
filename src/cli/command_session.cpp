/*
 * Carries out a command's board operations without a screen and turns what they said into lines on
 * the context's two streams. Run reduces a fatal exit to false, Tell queues the notices of an
 * outcome, and Report prints the queue and then the failures no notice covered. Report also
 * empties the queue and moves causesReported_ on, so the cycle can be gone through again.
 * BoardHere and Complain write at once, outside the queue.
 */
#include "cli/command_session.h"

#include <algorithm>
#include <string>

#include "cli/command_texts.h"
#include "maint/area_files.h"

namespace af::cli {

// Exceptions of other types are not caught here and leave through the caller.
bool CommandSession::Run(const std::function<void()>& operation) {
    try {
        operation();
        return true;
    } catch (const files::FatalExit&) {
        return false;
    }
}

// Searches from causesReported_ on, so an equal cause already reported is not matched. The pointer
// goes into the list itself, which lets Report compare by address; it holds while the list does
// not grow.
const files::FailureCause* CommandSession::Kept(const files::FailureCause& cause) const {
    const std::vector<files::FailureCause>& causes = files_.Causes().All();
    for (std::size_t k = causesReported_; k < causes.size(); ++k)
        if (causes[k] == cause) return &causes[k];
    return nullptr;
}

void CommandSession::Tell(const files::Outcome& outcome) {
    const bool ofArguments = outcome.ending == files::Ending::kOutOfRange;
    for (const files::Notice& notice : outcome.notices) notices_.push_back({notice, ofArguments});
}

void CommandSession::Report(bool done) {
    const std::vector<files::FailureCause>& causes = files_.Causes().All();
    std::vector<const files::FailureCause*> told;
    for (const auto& [notice, ofArguments] : notices_) {
        if (done) {
            context_.out << charset_.FromCp437(notice.text) << '\n';
        } else if (notice.cause) {
            context_.err << files::FailureLine(*notice.cause, context_.workDir);
            if (const files::FailureCause* kept = Kept(*notice.cause)) told.push_back(kept);
        } else if (ofArguments && !context_.command.empty()) {
            context_.err << command_texts::ProgramPrefix() << context_.command << ": "
                         << charset_.FromCp437(notice.text);
            if (!context_.quotedArguments.empty()) context_.err << " (" << files::ForTerminal(context_.quotedArguments) << ')';
            context_.err << '\n';
        } else {
            context_.err << command_texts::ProgramPrefix() << charset_.FromCp437(notice.text) << '\n';
        }
    }
    // Of two kept failures with equal causes a notice ticks off the first, and the other still
    // gets its line.
    if (!done)
        for (std::size_t k = causesReported_; k < causes.size(); ++k)
            if (std::find(told.begin(), told.end(), &causes[k]) == told.end())
                context_.err << files::FailureLine(causes[k], context_.workDir);
    // Moves on after a successful report too, so failures passed over then do not turn up in a
    // later one.
    causesReported_ = causes.size();
    notices_.clear();
    context_.out.flush();
    context_.err.flush();
}

void CommandSession::Complain(std::string_view text) {
    context_.err << command_texts::ProgramPrefix() << charset_.FromCp437(text) << '\n';
    context_.err.flush();
}

bool CommandSession::BoardHere(std::string_view command, bool newBoardHint) {
    for (const std::string& name : {maint::AreaFileName(), maint::AreaIndexName()})
        if (context_.fs.Exists(name)) return true;
    SayNoBoardHere(command, newBoardHint);
    return false;
}

void CommandSession::SayNoBoardHere(std::string_view command, bool newBoardHint) {
    context_.err << command_texts::ProgramPrefix() << command << ": " << command_texts::NoBoardHere() << ' '
                 << files::ForTerminal(context_.workDir);
    if (newBoardHint) context_.err << command_texts::NewBoardHint();
    context_.err << '\n';
    context_.err.flush();
}

}  // namespace af::cli
