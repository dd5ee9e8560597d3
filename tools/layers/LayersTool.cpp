// lalora-layers: the layer check and the layer diagram from the command line.
//   lalora-layers check <source tree> <map>   the findings, exit 1 on any problem
//   lalora-layers diagram <map>               the map as a Mermaid flowchart
#include "tools/layers/Diagram.h"
#include "tools/layers/IncludeCheck.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace {

// Reads the whole file into one string and parses it, naming the file in every error. Each parse
// error goes to stderr, and false comes back when the file can't be opened or any error was found,
// so neither command runs on a broken map.
bool ReadMap(const std::string& path, layers::LayerMap& map) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << path << ": cannot read the layer map\n";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    map = layers::LayerMap::Parse(text.str(), path);
    for (const auto& error : map.Errors()) {
        std::cerr << error << '\n';
    }
    return map.Errors().empty();
}

// The exit code is 1 when the map can't be read, when any include breaks the map, or when a listed
// exception no longer occurs. Exceptions that still occur are only printed as known and don't fail
// the run.
int Check(const std::string& root, const std::string& mapPath) {
    layers::LayerMap map;
    if (!ReadMap(mapPath, map)) {
        return 1;
    }
    const auto result = layers::CheckIncludes(root, map);
    for (const auto& line : result.accepted) {
        std::cout << "known: " << line << '\n';
    }
    for (const auto& line : result.problems) {
        std::cout << "problem: " << line << '\n';
    }
    for (const auto& e : result.unused) {
        std::cout << "problem: " << mapPath << ":" << e.line << ": the exception " << e.from
                  << " -> " << e.to << " no longer occurs; take it out of the map\n";
    }
    std::cout << result.filesRead << " files read\n";
    return result.problems.empty() && result.unused.empty() ? 0 : 1;
}

}  // namespace

// Exit codes: 0 on success, 1 when the map or the check fails, 2 for a wrong command or argument
// count. With no arguments the command compares as empty and falls through to the usage text.
int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "check" && argc == 4) {
        return Check(argv[2], argv[3]);
    }
    if (command == "diagram" && argc == 3) {
        layers::LayerMap map;
        if (!ReadMap(argv[2], map)) {
            return 1;
        }
        std::cout << layers::MermaidDiagram(map);
        return 0;
    }
    std::cerr << "usage: lalora-layers check <source tree> <map>\n"
                 "       lalora-layers diagram <map>\n";
    return 2;
}
