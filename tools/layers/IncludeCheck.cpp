// Walking a source tree and judging each of its includes by the layer map.
#include "tools/layers/IncludeCheck.h"

#include <algorithm>
#include <deque>
#include <fstream>
#include <regex>

namespace layers {
namespace fs = std::filesystem;
namespace {

// The extension is compared exactly, so case matters: "x.H" is not a source file.
bool IsSource(const fs::path& path) {
    static const std::set<std::string> kExtensions = {".h", ".hpp", ".c", ".cc", ".cpp", ".inc"};
    return kExtensions.count(path.extension().string()) > 0;
}

// Build trees (they hold a CMakeCache.txt), hidden folders and installed
// packages are not ours to judge.
bool IsSkipped(const fs::directory_entry& dir) {
    // The leading-dot test also covers names such as ".git".
    const std::string name = dir.path().filename().string();
    return name.starts_with(".") || name == "node_modules" ||
           fs::exists(dir.path() / "CMakeCache.txt");
}

// Paths come back relative to `root` with '/' separators and sorted, so findings appear in a
// stable order. An iterator error stops the walk and keeps the files found so far instead of
// throwing. A skipped folder is still visited, but the walk does not go inside it.
std::vector<std::string> SourceFiles(const fs::path& root) {
    std::vector<std::string> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error) {
            break;
        }
        if (it->is_directory() && IsSkipped(*it)) {
            it.disable_recursion_pending();
        } else if (it->is_regular_file() && IsSource(it->path())) {
            files.push_back(fs::relative(it->path(), root).generic_string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The first path part, such as "gui" for "gui/Window.h". A file at the top with no '/' gives its
// whole name, which is why folders are only collected from paths that contain a slash.
std::string FolderOf(const std::string& path) {
    return path.substr(0, path.find('/'));
}

// "tests/<name>" for a file of a test folder, empty otherwise.
std::string TestFolderOf(const std::string& path) {
    if (!path.starts_with("tests/")) {
        return {};
    }
    // 6 is the length of "tests/": "tests/unit/a.cpp" gives "tests/unit", while "tests/a.cpp" has
    // no second slash and gives empty.
    const auto slash = path.find('/', 6);
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The file an include names, as a path from the top of the tree: beside the
// including file, then from the top; a path that exists in neither place
// counts if it starts with a folder of ours (a generated header), otherwise
// it is not ours (a generated .moc, a system header in quotes).
std::string Resolve(const std::string& file, const std::string& include,
                    const std::set<std::string>& files, const std::set<std::string>& folders) {
    // For example, "app/x.cpp" including "../core/y.h" normalises to "core/y.h".
    const std::string beside =
        (fs::path(file).parent_path() / include).lexically_normal().generic_string();
    if (files.count(beside)) {
        return beside;
    }
    const std::string fromTop = fs::path(include).lexically_normal().generic_string();
    if (files.count(fromTop) ||
        (fromTop.find('/') != std::string::npos && folders.count(FolderOf(fromTop)))) {
        return fromTop;
    }
    return {};
}

// Gathers every finding into one CheckResult and marks, by index, each map exception that accepted
// at least one finding. Finish moves the result out, so it is called once, last.
class Judge {
public:
    explicit Judge(const LayerMap& map) : m_map(map), m_used(map.Exceptions().size(), false) {}

    // A finding `from -> to` at `where`; the map's exception for it, if any,
    // accepts it.
    void Find(const std::string& from, const std::string& to, const std::string& text) {
        if (!Accepts(from, to, text)) {
            m_result.problems.push_back(text);
        }
    }

    bool IsExcepted(const std::string& from, const std::string& to) const {
        const auto& exceptions = m_map.Exceptions();
        return std::any_of(exceptions.begin(), exceptions.end(),
                           [&](const auto& e) { return e.from == from && e.to == to; });
    }

    CheckResult Finish() {
        for (std::size_t i = 0; i < m_used.size(); ++i) {
            if (!m_used[i]) {
                m_result.unused.push_back(m_map.Exceptions()[i]);
            }
        }
        return std::move(m_result);
    }

    CheckResult& Result() { return m_result; }

private:
    // The first exception with the same ends is marked used, and the text goes to `accepted`
    // instead of `problems`. Because the loop stops at that first match, a second identical
    // exception line is never marked and ends up in `unused`.
    bool Accepts(const std::string& from, const std::string& to, const std::string& text) {
        const auto& exceptions = m_map.Exceptions();
        for (std::size_t i = 0; i < exceptions.size(); ++i) {
            if (exceptions[i].from == from && exceptions[i].to == to) {
                m_used[i] = true;
                m_result.accepted.push_back(text);
                return true;
            }
        }
        return false;
    }

    const LayerMap& m_map;
    std::vector<bool> m_used;
    CheckResult m_result;
};

// Only called for an include the map does not allow. A higher target points up and an equal one
// sideways; a lower target means the folder's list simply does not name it.
std::string Direction(const LayerMap& map, const std::string& from, const std::string& to) {
    const int a = map.LayerOf(from);
    const int b = map.LayerOf(to);
    const std::string layers =
        " (layer " + std::to_string(a) + " -> layer " + std::to_string(b) + ")";
    if (b > a) {
        return "points up" + layers;
    }
    if (b == a) {
        return "points sideways" + layers;
    }
    return "is not in the map" + layers;
}

void CheckFile(const fs::path& root, const std::string& file, const std::set<std::string>& files,
               const std::set<std::string>& folders, const LayerMap& map, Judge& judge) {
    // Only quoted includes match; angle-bracket includes are never judged. Group 1 is the path
    // between the quotes.
    static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
    const std::string from = FolderOf(file);
    const std::string fromTests = TestFolderOf(file);
    std::ifstream in(root / file);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        std::smatch match;
        if (!std::regex_search(line, match, kInclude)) {
            continue;
        }
        const std::string target = Resolve(file, match[1], files, folders);
        if (target.empty()) {
            continue;
        }
        const std::string to = FolderOf(target);
        const std::string where =
            file + ":" + std::to_string(number) + ": includes \"" + match[1].str() + "\": ";
        // Only includes between two folders the map knows enter the graph and the layer rule; an
        // include from a folder into itself is always allowed and is left out of the graph.
        if (map.Knows(from) && map.Knows(to)) {
            if (from != to) {
                judge.Result().folderGraph[from].insert(to);
            }
            if (!map.MayInclude(from, to)) {
                judge.Find(from, to, where + from + " -> " + to + " " + Direction(map, from, to));
            }
        }
        // The window patterns are matched against the full resolved path, not just its folder.
        if (map.IsWindowless(from) && map.IsWindow(target)) {
            judge.Find(from, "window", where + from + " knows no window, and this is one");
        }
        // The matched pattern stands in as the target, so an exception "<folder> -> <pattern>"
        // accepts this finding.
        if (const auto pattern = map.PrivateAgainst(from, target)) {
            judge.Find(from, *pattern, where + *pattern + " is private to its folder");
        }
        const std::string toTests = TestFolderOf(target);
        // Only includes between two different test folders count; includes from a test folder into
        // ordinary folders are judged by the layer rule above.
        if (!fromTests.empty() && !toTests.empty() && toTests != fromTests &&
            toTests != "tests/support") {
            judge.Find(fromTests, toTests,
                       where + "a test folder shares only tests/support, not " + toTests);
        }
    }
}

// One cycle through `start` inside the graph, if there is one.
std::vector<std::string> CycleThrough(const std::map<std::string, std::set<std::string>>& graph,
                                      const std::string& start) {
    // Breadth-first search from `start`; `cameFrom` holds the folder each folder was first reached
    // from, so the cycle found is a shortest one. `start` is never put in `cameFrom`, which ends
    // the walk back. Example: a->b, b->c, c->a gives at=c, then c and b are inserted at index 1 in
    // turn, giving a -> b -> c -> a.
    std::map<std::string, std::string> cameFrom;
    std::deque<std::string> queue{start};
    while (!queue.empty()) {
        const std::string at = queue.front();
        queue.pop_front();
        const auto out = graph.find(at);
        if (out == graph.end()) {
            continue;
        }
        for (const auto& next : out->second) {
            if (next == start) {
                std::vector<std::string> cycle{start};
                for (std::string step = at; step != start; step = cameFrom[step]) {
                    cycle.insert(cycle.begin() + 1, step);
                }
                cycle.push_back(start);
                return cycle;
            }
            if (!cameFrom.count(next)) {
                cameFrom[next] = at;
                queue.push_back(next);
            }
        }
    }
    return {};
}

// Every folder on a reported cycle is marked, so the same cycle is not printed again from each of
// its members. A cycle counts as known, and goes to `accepted`, when any single step of it is a
// map exception.
void CheckCycles(Judge& judge) {
    const auto& graph = judge.Result().folderGraph;
    std::set<std::string> reported;
    for (const auto& entry : graph) {
        if (reported.count(entry.first)) {
            continue;
        }
        const auto cycle = CycleThrough(graph, entry.first);
        if (cycle.empty()) {
            continue;
        }
        std::string text = "cycle between folders:";
        bool known = false;
        for (std::size_t i = 0; i < cycle.size(); ++i) {
            text += (i ? " -> " : " ") + cycle[i];
            reported.insert(cycle[i]);
            known = known || (i > 0 && judge.IsExcepted(cycle[i - 1], cycle[i]));
        }
        if (known) {
            judge.Result().accepted.push_back(text);
        } else {
            judge.Result().problems.push_back(text);
        }
    }
}

}  // namespace

// Folder names are checked first, then each file, then cycles, since CheckCycles reads the folder
// graph that CheckFile fills. Finish comes last because it moves the result out.
CheckResult CheckIncludes(const fs::path& root, const LayerMap& map) {
    Judge judge(map);
    const auto list = SourceFiles(root);
    const std::set<std::string> files(list.begin(), list.end());
    std::set<std::string> folders;
    for (const auto& file : list) {
        if (file.find('/') != std::string::npos) {
            folders.insert(FolderOf(file));
        }
    }
    for (const auto& folder : folders) {
        if (!map.Knows(folder)) {
            judge.Result().problems.push_back(folder +
                                              "/: a source folder the layer map does not "
                                              "name");
        }
    }
    for (const auto& file : list) {
        CheckFile(root, file, files, folders, map, judge);
    }
    CheckCycles(judge);
    judge.Result().filesRead = static_cast<int>(list.size());
    return judge.Finish();
}

}  // namespace layers
