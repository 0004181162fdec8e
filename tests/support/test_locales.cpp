/*
 * Makes locales with localedef on demand, keeps them in one directory shared by all test
 * processes, and switches the calling thread to one for a scope. MakeTestLocale reports its
 * outcome through the returned TestLocale, whose locpath and name ScopedCharset then hands to
 * newlocale. LOCPATH is process-wide, so it is changed only around that call.
 */
#include "test_locales.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

namespace af::testing {
namespace {

namespace fs = std::filesystem;

// A file system error counts as absent, since the error code is dropped.
bool HasCharset(const fs::path& dir) {
    std::error_code error;
    return fs::exists(dir / "LC_CTYPE", error);
}

// LOCPATH for the length of one newlocale, put back as it was after.
class LocpathFor {
public:
    explicit LocpathFor(const std::string& dir) {
        // Copied before setenv, which may invalidate getenv's pointer; an unset variable stays
        // nullopt and is unset again afterwards.
        if (const char* value = std::getenv("LOCPATH")) saved_ = value;
        setenv("LOCPATH", dir.c_str(), 1);
    }
    LocpathFor(const LocpathFor&) = delete;
    LocpathFor& operator=(const LocpathFor&) = delete;
    ~LocpathFor() {
        if (saved_) setenv("LOCPATH", saved_->c_str(), 1);
        else unsetenv("LOCPATH");
    }

private:
    std::optional<std::string> saved_;
};

}  // namespace

TestLocale MakeTestLocale(std::string_view source, std::string_view charmap) {
    TestLocale locale;
    locale.name = std::string(source) + "." + std::string(charmap);
    const fs::path root = AREAFORGE_TEST_LOCALES;
    const fs::path made = root / locale.name;
    if (HasCharset(made)) {
        locale.locpath = root.string();
        return locale;
    }
    // Made aside and renamed into place whole: a test in another process
    // sees the locale either complete or not at all.
    std::error_code error;
    fs::create_directories(root, error);
    // The process id keeps makers apart: process 4711 works in making.4711. Lying under root keeps
    // the rename on one file system.
    const fs::path aside = root / ("making." + std::to_string(getpid()));
    fs::remove_all(aside, error);
    fs::create_directories(aside, error);
    const std::string command = "localedef -i '" + std::string(source) + "' -f '" + std::string(charmap) + "' '" +
                                (aside / locale.name).string() + "' >'" + (aside / "log").string() + "' 2>&1";
    [[maybe_unused]] const int status = std::system(command.c_str());  // it warns of what it leaves out
    // If another process was first, renaming onto its filled directory fails; the error is ignored
    // and the next check accepts that copy.
    if (HasCharset(aside / locale.name)) fs::rename(aside / locale.name, made, error);
    if (HasCharset(made)) {
        locale.locpath = root.string();
    } else {
        locale.failure = "localedef could not make " + locale.name +
                         " (scripts/setup installs the locales package that holds its sources)";
    }
    fs::remove_all(aside, error);
    return locale;
}

ScopedCharset::ScopedCharset(const TestLocale& locale) {
    // Leaves locale_ null, so Active() is false and the destructor does nothing.
    if (!locale.Made()) return;
    const LocpathFor locpath(locale.locpath);
    Use(locale.name.c_str());
}

ScopedCharset::ScopedCharset(const char* name) { Use(name); }

void ScopedCharset::Use(const char* name) {
    // With a null base, the categories outside the mask come from "C".
    locale_ = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr));
    if (locale_ != nullptr) previous_ = uselocale(locale_);
}

ScopedCharset::~ScopedCharset() {
    if (locale_ == nullptr) return;
    // The thread must leave the locale before it is freed.
    uselocale(previous_);
    freelocale(locale_);
}

}  // namespace af::testing
