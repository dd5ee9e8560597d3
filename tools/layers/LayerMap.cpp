// Reading the layer map and answering from it.
#include "tools/layers/LayerMap.h"

#include <algorithm>
#include <sstream>

namespace layers {
namespace {

// Strips spaces, tabs and carriage returns from both ends; a line of only those becomes empty.
std::string Trim(const std::string& s) {
    const auto begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos) {
        return {};
    }
    return s.substr(begin, s.find_last_not_of(" \t\r") - begin + 1);
}

std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// A test folder has exactly one part after "tests/": "tests/unit" is one, "tests/" and
// "tests/unit/data" are not.
bool IsTestFolder(const std::string& name) {
    return name.starts_with("tests/") && name.size() > 6 && name.find('/', 6) == std::string::npos;
}

}  // namespace

// Every line is read before Check runs, so a folder may name another folder defined further down.
// Errors are collected in m_errors, not thrown.
LayerMap LayerMap::Parse(const std::string& text, const std::string& mapName) {
    LayerMap map;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        map.ParseLine(line, ++number, mapName);
    }
    map.Check(mapName);
    return map;
}

void LayerMap::Fail(const std::string& mapName, int line, const std::string& what) {
    m_errors.push_back(mapName + (line > 0 ? ":" + std::to_string(line) : "") + ": " + what);
}

void LayerMap::ParseLine(const std::string& raw, int number, const std::string& mapName) {
    // Everything after the first '#' is a comment; an exception keeps it as the reason it still
    // exists.
    const auto hash = raw.find('#');
    const std::string comment = hash == std::string::npos ? "" : Trim(raw.substr(hash + 1));
    const std::string line = Trim(raw.substr(0, hash));
    if (line.empty()) {
        return;
    }
    const auto words = Words(line);
    if (words[0] == "exception") {
        if (words.size() != 4 || words[2] != "->") {
            Fail(mapName, number, "an exception reads \"exception <from> -> <to>  # why\"");
        } else if (comment.empty()) {
            Fail(mapName, number,
                 "the exception " + words[1] + " -> " + words[3] +
                     " needs a comment saying why it is still there");
        } else {
            m_exceptions.push_back({words[1], words[3], comment, number});
        }
        return;
    }
    const auto colon = line.find(':');
    if (colon == std::string::npos) {
        Fail(mapName, number, "not a map line: " + line);
        return;
    }
    const auto head = Words(line.substr(0, colon));
    const auto tail = Words(line.substr(colon + 1));
    // Besides exceptions there are four line forms: "window: patterns", "windowless: folders",
    // "private PATTERN: readers" and "NAME LAYER: names", for example "core 2: base util". A "*"
    // among the names means every lower layer.
    if (head.size() == 1 && head[0] == "window") {
        m_windowPatterns.insert(m_windowPatterns.end(), tail.begin(), tail.end());
    } else if (head.size() == 1 && head[0] == "windowless") {
        m_windowless.insert(m_windowless.end(), tail.begin(), tail.end());
    } else if (head.size() == 2 && head[0] == "private") {
        m_privates.push_back({head[1], tail});
    } else if (head.size() == 2 && !head[1].empty() &&
               std::all_of(head[1].begin(), head[1].end(), ::isdigit)) {
        if (Find(head[0])) {
            Fail(mapName, number, head[0] + " is in the map twice");
            return;
        }
        Folder folder{head[0], std::stoi(head[1]), false, {}, number};
        for (const auto& name : tail) {
            if (name == "*") {
                folder.includesAllBelow = true;
            } else {
                folder.mayInclude.push_back(name);
            }
        }
        m_folders.push_back(std::move(folder));
    } else {
        Fail(mapName, number, "not a map line: " + line);
    }
}

// Runs after parsing so that every name can be looked up. An exception may also end at a test
// folder, "window" or a private pattern, matching the targets CheckFile passes to Judge::Find.
void LayerMap::Check(const std::string& mapName) {
    for (const auto& folder : m_folders) {
        for (const auto& name : folder.mayInclude) {
            const Folder* target = Find(name);
            if (!target) {
                Fail(mapName, folder.line,
                     folder.name + " may include " + name + ", which the map does not name");
            } else if (target->layer >= folder.layer) {
                Fail(mapName, folder.line,
                     folder.name + " (layer " + std::to_string(folder.layer) + ") may include " +
                         name + " (layer " + std::to_string(target->layer) +
                         "): a folder includes only lower layers");
            }
        }
    }
    for (const auto& name : m_windowless) {
        if (!Find(name)) {
            Fail(mapName, 0, "windowless names " + name + ", which the map does not name");
        }
    }
    for (const auto& p : m_privates) {
        for (const auto& reader : p.readers) {
            if (!Find(reader)) {
                Fail(mapName, 0,
                     "private " + p.pattern + " names " + reader + ", which the map does not name");
            }
        }
    }
    for (const auto& e : m_exceptions) {
        const bool fromKnown = Find(e.from) || IsTestFolder(e.from);
        const bool toKnown = Find(e.to) || IsTestFolder(e.to) || e.to == "window" ||
                             std::any_of(m_privates.begin(), m_privates.end(),
                                         [&](const Private& p) { return p.pattern == e.to; });
        if (!fromKnown || !toKnown) {
            Fail(mapName, e.line,
                 "the exception " + e.from + " -> " + e.to +
                     " names something the map does not know");
        } else if (Find(e.from) && Find(e.to) && MayInclude(e.from, e.to)) {
            Fail(mapName, e.line,
                 "the exception " + e.from + " -> " + e.to + " is no exception: the map allows it");
        }
    }
}

// The first folder with that exact name, or null when the map does not name it.
const LayerMap::Folder* LayerMap::Find(const std::string& name) const {
    const auto it = std::find_if(m_folders.begin(), m_folders.end(),
                                 [&](const Folder& f) { return f.name == name; });
    return it == m_folders.end() ? nullptr : &*it;
}

bool LayerMap::Knows(const std::string& folder) const {
    return Find(folder) != nullptr;
}

// Sorted by ascending layer. The sort is stable, so folders on the same layer keep the order of
// the map file.
std::vector<std::string> LayerMap::Folders() const {
    std::vector<Folder> sorted = m_folders;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Folder& a, const Folder& b) { return a.layer < b.layer; });
    std::vector<std::string> names;
    for (const auto& f : sorted) {
        names.push_back(f.name);
    }
    return names;
}

int LayerMap::LayerOf(const std::string& folder) const {
    const Folder* f = Find(folder);
    return f ? f->layer : -1;
}

// With "*", every folder on a lower layer is allowed and any names listed beside it are ignored;
// the list is built again on each call. An unknown folder may include nothing.
std::vector<std::string> LayerMap::Allowed(const std::string& from) const {
    const Folder* f = Find(from);
    if (!f) {
        return {};
    }
    if (!f->includesAllBelow) {
        return f->mayInclude;
    }
    std::vector<std::string> below;
    for (const auto& name : Folders()) {
        if (LayerOf(name) < f->layer) {
            below.push_back(name);
        }
    }
    return below;
}

// A folder may always include its own files, even a folder the map does not name.
bool LayerMap::MayInclude(const std::string& from, const std::string& to) const {
    return from == to || Contains(Allowed(from), to);
}

bool LayerMap::IsWindow(const std::string& path) const {
    return std::any_of(m_windowPatterns.begin(), m_windowPatterns.end(),
                       [&](const std::string& p) { return Matches(p, path); });
}

bool LayerMap::IsWindowless(const std::string& folder) const {
    return Contains(m_windowless, folder);
}

// Returns the first private pattern that matches `path` and does not list `folder` among its
// readers; any other folder reaching a matched path is reported.
std::optional<std::string> LayerMap::PrivateAgainst(const std::string& folder,
                                                    const std::string& path) const {
    for (const auto& p : m_privates) {
        if (Matches(p.pattern, path) && !Contains(p.readers, folder)) {
            return p.pattern;
        }
    }
    return std::nullopt;
}

bool LayerMap::Matches(const std::string& pattern, const std::string& path) {
    // Classic backtracking on the last '*': patterns here are short.
    std::size_t p = 0, s = 0, star = std::string::npos, mark = 0;
    while (s < path.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = s;
        } else if (p < pattern.size() && pattern[p] == path[s]) {
            ++p;
            ++s;
        } else if (star != std::string::npos) {
            p = star + 1;
            s = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

}  // namespace layers
