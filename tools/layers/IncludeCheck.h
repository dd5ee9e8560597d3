#pragma once
// The include check: reads every source file under a tree, follows each
// #include "..." to the folder it lands in and holds it against the layer map.
// It finds includes that point up or sideways, window headers in folders that
// know no window, private insides reached from outside, test folders sharing
// files other than tests/support, cycles between folders and source folders
// the map does not name; a finding the map lists as an exception is accepted,
// and an exception that no longer occurs is reported so the list shrinks.
#include "tools/layers/LayerMap.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace layers {

struct CheckResult {
    std::vector<std::string> problems;  // each a line a person can act on
    std::vector<std::string> accepted;  // findings the map's exceptions cover
    std::vector<LayerMap::Exception> unused;
    // Which folder includes which, as found (a folder's own files left out).
    std::map<std::string, std::set<std::string>> folderGraph;
    int filesRead = 0;
};

CheckResult CheckIncludes(const std::filesystem::path& root, const LayerMap& map);

}  // namespace layers
