// Locales of other character sets than UTF-8, for the tests of what the
// program writes in them. Each is made once from the system's locale
// sources (Debian's locales package, which scripts/setup installs) into a
// directory of the build tree that glibc reads through LOCPATH, so that no
// locale of the machine's own is needed or changed.
#pragma once

#include <clocale>
#include <string>
#include <string_view>

namespace af::testing {

struct TestLocale {
    std::string name;     // e.g. "ru_RU.KOI8-R", for LC_ALL
    std::string locpath;  // the directory to give as LOCPATH; empty when it could not be made
    std::string failure;  // why it could not be made
    bool Made() const { return !locpath.empty(); }
};

// The locale of `source` (a file of /usr/share/i18n/locales, e.g. "ru_RU")
// in the character set `charmap` (e.g. "KOI8-R"), made when it is not there
// yet. Safe when tests in other processes ask for it at the same time.
TestLocale MakeTestLocale(std::string_view source, std::string_view charmap);

// The calling thread's character set (LC_CTYPE) is the locale's while this
// lives; the program's own locale (the "C" of a test) comes back after.
class ScopedCharset {
public:
    explicit ScopedCharset(const TestLocale& locale);
    // A locale the system has anyway ("C", "C.UTF-8").
    explicit ScopedCharset(const char* name);
    ScopedCharset(const ScopedCharset&) = delete;
    ScopedCharset& operator=(const ScopedCharset&) = delete;
    ~ScopedCharset();
    bool Active() const { return locale_ != nullptr; }

private:
    void Use(const char* name);
    locale_t locale_ = nullptr;
    locale_t previous_ = nullptr;
};

}  // namespace af::testing
