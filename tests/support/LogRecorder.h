#pragma once
// Records what one logging category says, with all its levels switched on,
// for as long as the recorder lives. Tests read a subsystem's trace with it.
#include <string>
#include <vector>

namespace testsupport {

class LogRecorder {
public:
    // `category` as declared, for example "lalora.store". One recorder at a time.
    explicit LogRecorder(std::string category);
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    // The messages so far, oldest first, as GBK text like the program's own.
    std::vector<std::string> Messages() const;
    void Clear();
};

}  // namespace testsupport
