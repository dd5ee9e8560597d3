#pragma once
// The layer map (docs/layers.map): every source folder with its layer and the
// folders it may include, the headers that make windows and the folders that
// know none, the insides of a folder that only named folders may include, and
// the known wrong includes still waiting for their fix. The include check and
// the diagram both read it from here.
#include <optional>
#include <string>
#include <vector>

namespace layers {

class LayerMap {
public:
    // A known wrong include: `from` includes `to` (a folder, "window", a
    // private pattern or a test folder "tests/<name>"), with the reason.
    struct Exception {
        std::string from;
        std::string to;
        std::string why;
        int line = 0;
    };

    // Reads the map's text; what is wrong with it is in Errors(), each naming
    // `mapName` and the line.
    static LayerMap Parse(const std::string& text, const std::string& mapName);

    const std::vector<std::string>& Errors() const { return m_errors; }

    bool Knows(const std::string& folder) const;
    // The map's folders, lowest layer first, in the map's order within a layer.
    std::vector<std::string> Folders() const;
    int LayerOf(const std::string& folder) const;
    // A folder may always include itself.
    bool MayInclude(const std::string& from, const std::string& to) const;
    // The folders `from` may include, "*" spelt out.
    std::vector<std::string> Allowed(const std::string& from) const;

    bool IsWindow(const std::string& path) const;
    bool IsWindowless(const std::string& folder) const;
    // The private pattern `path` falls under, if a file of `folder` may not
    // include it.
    std::optional<std::string> PrivateAgainst(const std::string& folder,
                                              const std::string& path) const;

    const std::vector<Exception>& Exceptions() const { return m_exceptions; }

    // '*' stands for any run of characters, '/' included.
    static bool Matches(const std::string& pattern, const std::string& path);

private:
    struct Folder {
        std::string name;
        int layer = 0;
        bool includesAllBelow = false;  // "*"
        std::vector<std::string> mayInclude;
        int line = 0;
    };
    struct Private {
        std::string pattern;
        std::vector<std::string> readers;
    };

    const Folder* Find(const std::string& name) const;
    void ParseLine(const std::string& line, int number, const std::string& mapName);
    void Check(const std::string& mapName);
    void Fail(const std::string& mapName, int line, const std::string& what);

    std::vector<Folder> m_folders;  // in the map's order
    std::vector<std::string> m_windowPatterns;
    std::vector<std::string> m_windowless;
    std::vector<Private> m_privates;
    std::vector<Exception> m_exceptions;
    std::vector<std::string> m_errors;
};

}  // namespace layers
