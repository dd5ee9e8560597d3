// Program start without a shell: the command line's words go to the program
// unchanged, a missing program only gives false.
#include "Process.h"

#include "FileSystem.h"
#include "Gbk.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {
namespace {

// The category under which failed lookups and starts are logged as warnings.
Q_LOGGING_CATEGORY(lcProcess, "lalora.process")

bool IsExecutableFile(const std::string& path) {
    // stat follows symbolic links, and S_ISREG rules out directories, which can carry the execute
    // bit as search permission.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

// `a "b c"d` gives "a" and "b cd": quotes only toggle the blank handling and are dropped, and `""`
// alone gives an empty word because a quote marks a word as started.
std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (char c : commandLine) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

std::string FindProgram(std::string_view name) {
    if (name.empty())
        return {};
    // Names arrive as GBK, while the file system is searched with UTF-8 names.
    const std::string fsName = GbkToUtf8(name);
    if (fsName.find('/') != std::string::npos)
        return IsExecutableFile(fsName) ? fsName : std::string();
    std::vector<std::string> folders{GbkToUtf8(ExecutableFolder())};
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest = path;
        while (true) {
            const auto colon = rest.find(':');
            std::string folder(rest.substr(0, colon));
            // An empty entry means the current folder, as the shell reads PATH.
            folders.push_back(folder.empty() ? std::string(".") : folder);
            if (colon == std::string_view::npos)
                break;
            rest.remove_prefix(colon + 1);
        }
    }
    // Each folder is a copy, so the '/' added here does not change the list; the first executable
    // match wins.
    for (std::string folder : folders) {
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        if (IsExecutableFile(folder + fsName))
            return folder + fsName;
    }
    return {};
}

// The show command is accepted for the caller's sake and ignored.
bool WinExec(std::string_view commandLine, int /*showCommand*/) {
    const std::vector<std::string> words = SplitCommandLine(commandLine);
    if (words.empty())
        return false;
    const std::string program = FindProgram(words.front());
    if (program.empty()) {
        qCWarning(lcProcess) << "no program" << GbkToQString(words.front()) << "to start";
        return false;
    }
    QStringList arguments;
    for (std::size_t i = 1; i < words.size(); ++i)
        arguments << GbkToQString(words[i]);
    // A detached program is not tied to this process and keeps running after the program ends.
    if (!QProcess::startDetached(QString::fromStdString(program), arguments)) {
        qCWarning(lcProcess) << "cannot start" << QString::fromStdString(program);
        return false;
    }
    return true;
}

}  // namespace platform
