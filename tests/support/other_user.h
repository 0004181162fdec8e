// A child process of another user than the test's. File permissions do not
// hold for root, so where the tests run as root, the parts of a test that
// depend on them run as nobody.
#pragma once

#include <functional>
#include <string>

namespace af::testing {

// Runs `body` in a child process; where the test runs as root, the child
// has become user and group nobody, without supplementary groups, first.
// What `body` returns comes back (by convention empty when all went as
// expected); a child that dies or cannot change user gives a text that
// says so.
std::string InAnotherUsersProcess(const std::function<std::string()>& body);

// As InAnotherUsersProcess, but the child then stays, keeping what `take`
// took (open files, locks), until the object goes. Answer() is what `take`
// returned once it had run.
class AnotherUsersHold {
public:
    explicit AnotherUsersHold(const std::function<std::string()>& take);
    ~AnotherUsersHold();
    AnotherUsersHold(const AnotherUsersHold&) = delete;
    AnotherUsersHold& operator=(const AnotherUsersHold&) = delete;
    const std::string& Answer() const { return answer_; }

private:
    int child_ = -1;
    int release_ = -1;  // closed to let the child end
    std::string answer_;
};

}  // namespace af::testing
