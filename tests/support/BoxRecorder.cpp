/*
 * Installs a process-wide message-box hook for the recorder's lifetime that appends each box call
 * to `boxes` and answers it with the current `answer`; the destructor clears the hook.
 */
#include "BoxRecorder.h"

namespace testsupport {

BoxRecorder::BoxRecorder(int answer) : answer(answer) {
    platform::SetMessageBoxHook([this](const platform::MessageBoxCall& call) {
        boxes.push_back(call);
        return this->answer;
    });
}

BoxRecorder::~BoxRecorder() {
    platform::SetMessageBoxHook({});
}

}  // namespace testsupport
