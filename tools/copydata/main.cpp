// Sends one copy-data frame to a running program, as the updater does to say
// it is done:
//   lalora-copydata <executable base name> <text> [cbData]
// It reaches the program of the user's session on the display DISPLAY names.
// The data is the text with its terminating NUL; cbData defaults to that
// length. A smaller cbData sends only that many bytes (as the message would
// copy them); a larger one claims bytes that are never sent, a frame the
// program must drop. Exit status 0 when the frame was handed over.
#include "platform/CopyDataChannel.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s <executable base name> <text> [cbData]\n", argv[0]);
        return 2;
    }
    const std::string buffer(argv[2], std::strlen(argv[2]) + 1);
    unsigned long cbData = buffer.size();
    if (argc == 4) {
        char* end = nullptr;
        errno = 0;
        cbData = std::strtoul(argv[3], &end, 10);
        if (errno || !end || *end || argv[3][0] == '-' || cbData > 0xFFFFFFFFul) {
            std::fprintf(stderr, "cbData must be a number from 0 to 4294967295\n");
            return 2;
        }
    }
    const std::size_t sent = cbData < buffer.size() ? cbData : buffer.size();
    std::string error;
    if (!platform::SendCopyData(argv[1], 0, std::string_view(buffer.data(), sent),
                                static_cast<std::uint32_t>(cbData), &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
