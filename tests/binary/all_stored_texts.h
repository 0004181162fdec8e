// Every stored text of the program, unscrambled, for the binary check.
#pragma once

#include <string>
#include <vector>

#include "files/file_conventions.h"
#include "frame/frame_texts.h"

namespace af::testing {

// Calls each listed text in turn and gathers the resulting plain strings into one vector, the file
// failure messages first and the frame's texts after them. Nothing is kept between calls, so each
// caller owns a fresh copy.
inline std::vector<std::string> AllStoredTexts() {
    namespace ft = af::frame::texts;
    // The list is kept by hand: a text is included only if it is named here, while one renamed or
    // removed at its definition stops the build. Strings go in as they come, with no name attached
    // and no filtering, so equal texts would appear twice.
    return {
        files::OpenFailureText(), files::CreateFailureText(), files::ReadFailureText(),
        files::WriteFailureText(), files::SeekFailureText(), files::CloseFailureText(),
        ft::ProgramName(), ft::TitleSecond(), ft::WorkAreaTitle(), ft::MenuLabel1(), ft::MenuLabel2(),
        ft::MenuLabel3(), ft::MenuLabel4(), ft::MenuLabel5(), ft::MenuLabel6(), ft::MenuHelp1(), ft::MenuHelp2(),
        ft::MenuHelp3(), ft::MenuHelp4(), ft::MenuHelp5(), ft::MenuHelp6(), ft::NameSourceSecond(),
        ft::ShellMarker(), ft::Info1Row9(), ft::Info1Row10(), ft::Info1Row11(), ft::Info1Row13(),
        ft::Info1Row14(), ft::Info1Row15(), ft::Info1Row17(), ft::Info1Row18(), ft::Info1Row19(),
        ft::Info1Row20(), ft::Info1Row21(), ft::Info2Row9(), ft::Info2Row10(), ft::Info2Row11(),
        ft::Info2Row12(), ft::Info2Row13(), ft::Info2Row14(), ft::Info2Row16(), ft::Info2Row17(),
        ft::Info2Keys17(), ft::Info2Keys18(), ft::Info2Keys19(), ft::Info2Keys20(), ft::Info2Keys21(),
        ft::Info2Row20(), ft::Info2Row22(), ft::ClosingText(), ft::ClosingLine(), ft::SourceVariable(),
        ft::SourceFileName(), ft::SourceVariableNotSet(), ft::SourceWrongVersion(), ft::SourceBeyondLimits(),
        ft::UnnamedGroup(), ft::BoardVariable(), ft::BoardFileName(), ft::BoardVariableNotSet(),
        ft::BoardWrongVersion(), ft::ShellGoneDirectory(),
    };
}

}  // namespace af::testing
