#pragma once
// Every message box shown while a recorder lives, kept for the test to read and
// answered at once, so no test waits on a box nobody will press.
#include "platform/MessageBox.h"

#include <vector>

namespace testsupport {

class BoxRecorder {
public:
    explicit BoxRecorder(int answer = platform::IDOK);
    ~BoxRecorder();
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    std::vector<platform::MessageBoxCall> boxes;
    int answer;
};

}  // namespace testsupport
