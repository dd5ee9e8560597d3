#pragma once
// Runs a piece of a test as another user ("nobody") in a child process, for
// what permissions decide. Needs root; tests skip without it.
#include <functional>

namespace settingstest {

inline constexpr unsigned kNobody = 65534;

bool CanRunAsOtherUser();
// The child's exit status (the function's result), or -1 if it could not run.
int RunAsOtherUser(const std::function<int()>& body);

}  // namespace settingstest
