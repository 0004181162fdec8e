// The failures a run met, kept with their causes so that, once the screen is
// closed, each can be told on standard error with the path and the system's
// reason that the boxes, keeping their own short texts, leave out.
#pragma once

#include <string>
#include <utility>
#include <string_view>
#include <vector>

namespace af::files {

struct FailureCause {
    std::string message;  // as the box said it, without "Error: "
    std::string path;     // the file the failing operation worked on; empty when none
    int error = 0;        // the system's error number; 0 when the failure was not the system's
    // Why, in the program's own words, where the system's reason is not the
    // whole story (a link refused, say); said in place of the error's text.
    std::string reason = {};
    bool operator==(const FailureCause&) const = default;
};

class FailureCauses {
public:
    void Add(FailureCause cause) { causes_.push_back(std::move(cause)); }
    void DropLast() { causes_.pop_back(); }
    const std::vector<FailureCause>& All() const { return causes_; }
    bool Empty() const { return causes_.empty(); }

private:
    std::vector<FailureCause> causes_;
};

// "areaforge: MESSAGE: PATH: REASON", the path made absolute against
// `directory` (a "." of it named as the directory itself), every byte that a terminal could take for a control shown as
// an escape; the line ends in a newline.
std::string FailureLine(const FailureCause& cause, std::string_view directory);

// The bytes of `text` safe to write to a terminal: printable ASCII and whole
// characters of the locale's character set (no control among them) stay,
// every other byte becomes \xNN.
std::string ForTerminal(std::string_view text);

}  // namespace af::files
