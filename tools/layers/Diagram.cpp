// Drawing the layer map.
#include "tools/layers/Diagram.h"

#include <algorithm>
#include <map>
#include <set>

namespace layers {
namespace {

// Depth-first walk along the map's allowed includes, true once `to` is one or more steps away from
// `from`. `seen` keeps each folder from being pushed twice, so a loop among the allowed roads
// still ends.
bool Reaches(const LayerMap& map, const std::string& from, const std::string& to) {
    std::set<std::string> seen;
    std::vector<std::string> stack{from};
    while (!stack.empty()) {
        const std::string at = stack.back();
        stack.pop_back();
        for (const auto& next : map.Allowed(at)) {
            if (next == to) {
                return true;
            }
            if (seen.insert(next).second) {
                stack.push_back(next);
            }
        }
    }
    return false;
}

// Mermaid reserves a few words as node names.
std::string Node(const std::string& folder) {
    return "f_" + folder;
}

}  // namespace

std::string MermaidDiagram(const LayerMap& map) {
    // Keyed with std::greater so the highest layer comes first and its subgraph is drawn at the
    // top of the top-down chart.
    std::map<int, std::vector<std::string>, std::greater<>> byLayer;
    for (const auto& folder : map.Folders()) {
        byLayer[map.LayerOf(folder)].push_back(folder);
    }
    std::string out = "flowchart TD\n";
    for (const auto& [layer, folders] : byLayer) {
        out += "    subgraph layer" + std::to_string(layer) + "[\"layer " + std::to_string(layer) +
               "\"]\n";
        for (const auto& folder : folders) {
            out += "        " + Node(folder) + "[\"" + folder + "/\"]\n";
        }
        out += "    end\n";
    }
    for (const auto& from : map.Folders()) {
        const auto allowed = map.Allowed(from);
        for (const auto& to : allowed) {
            // An arrow is left out when another folder `from` may include already reaches `to`.
            // Example: app may include core and base, and core may include base; app -> base is
            // implied through core, so only app -> core and core -> base are drawn.
            const bool implied = std::any_of(allowed.begin(), allowed.end(), [&](const auto& via) {
                return via != to && Reaches(map, via, to);
            });
            if (!implied) {
                out += "    " + Node(from) + " --> " + Node(to) + "\n";
            }
        }
    }
    // Only exceptions between two folders of the map are drawn; those naming a test folder,
    // "window" or a private pattern have no box to point at.
    for (const auto& e : map.Exceptions()) {
        if (map.Knows(e.from) && map.Knows(e.to)) {
            out += "    " + Node(e.from) + " -. known, being fixed .-> " + Node(e.to) + "\n";
        }
    }
    return out;
}

}  // namespace layers
