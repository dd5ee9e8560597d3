// lalora-contentserver: serves the demo's web site, pages and titles on a
// loopback address, for the program and for tools/dev/demo.sh.
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "ContentServer.h"

namespace {

int Usage() {
    std::cerr
        << "usage: lalora-contentserver [--host ADDRESS] [--port N] [--titles FOLDER]\n"
           "                            [--feedback FILE] [--rate KIB-PER-SECOND] [--quiet]\n"
           "                            [--background] [--watch-pid PID]\n"
           "  --host        address to listen on (default 127.0.0.1)\n"
           "  --port        port to listen on (default " LALORA_DEMO_PORT_TEXT
           ", 0 = any free)\n"
           "  --titles      folder of titles named <GBK name>.swf, served as /zarave/fla/...\n"
           "  --feedback    file the feedback form's submissions are appended to\n"
           "                (default lalora-feedback.txt in the current folder)\n"
           "  --rate        title transfer rate, so the progress bar can be watched\n"
           "  --background  go to the background once listening; prints the server's process id\n"
           "  --watch-pid   stop when that process has ended\n";
    return 2;
}

// Base 10 only; an empty string, trailing characters ("12x") or a negative number fails.
bool ParseNumber(const std::string& text, long long& value) {
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return *end == '\0' && value >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    contentserver::Options options;
    options.feedbackFile = "lalora-feedback.txt";
    options.logRequests = true;
    std::string host = "127.0.0.1";
    // Each value starts at its default and is kept unless a flag replaces it.
    long long port = LALORA_DEMO_PORT, watchPid = 0, rate = 0;
    bool background = false;
    const std::vector<std::string> args(argv + 1, argv + argc);
    // A flag given without a value, or any unknown word, makes ok false and prints usage.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (a == "--quiet")
            options.logRequests = false;
        else if (a == "--background")
            background = true;
        else if (a == "--host" && hasValue)
            host = args[++i];
        else if (a == "--port" && hasValue)
            ok = ParseNumber(args[++i], port) && port < 65536;
        else if (a == "--titles" && hasValue)
            options.titles = args[++i];
        else if (a == "--feedback" && hasValue)
            options.feedbackFile = args[++i];
        else if (a == "--rate" && hasValue)
            ok = ParseNumber(args[++i], rate);
        else if (a == "--watch-pid" && hasValue)
            ok = ParseNumber(args[++i], watchPid) && watchPid > 0;
        else
            ok = false;
        if (!ok)
            return Usage();
    }
    // The rate flag is in KiB per second: --rate 50 gives 51200 bytes/s, and 0 means no limit.
    options.bytesPerSecond = static_cast<std::size_t>(rate) * 1024;

    contentserver::ContentServer server(options);
    const int bound = server.Bind(host, static_cast<int>(port));
    if (bound < 0) {
        std::cerr << "lalora-contentserver: cannot listen on " << host << ":" << port << "\n";
        return 1;
    }
    // Forking only after Bind means the port is already open when the parent prints the child's id
    // and exits.
    if (background) {
        // The caller learns the process id only once the port answers.
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child < 0) {
            std::perror("lalora-contentserver: fork");
            return 1;
        }
        if (child > 0) {
            std::printf("%d\n", static_cast<int>(child));
            return 0;
        }
        // Let a caller's $(...) end: nothing may keep its pipe open.
        if (!std::freopen("/dev/null", "r", stdin) || !std::freopen("/dev/null", "w", stdout))
            return 1;
    }

    // Stop on SIGINT and SIGTERM, answered by a thread of our own.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocking these signals before any other thread starts means every thread inherits the mask
    // and only sigwait receives them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::thread([&server, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.Stop();
    }).detach();
    if (watchPid > 0) {
        std::thread([&server, watchPid] {
            // Signal 0 only tests whether the process exists; EPERM means it exists under another
            // user. The check repeats every 500 ms.
            while (kill(static_cast<pid_t>(watchPid), 0) == 0 || errno == EPERM)
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            server.Stop();
        }).detach();
    }

    if (options.logRequests)
        std::cerr << "lalora-contentserver: listening on http://" << host << ":" << bound << "/\n";
    // Blocks until Stop; the result is not used, and the exit status is 0.
    server.Run();
    return 0;
}
