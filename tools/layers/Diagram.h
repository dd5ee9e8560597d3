#pragma once
// The layer map drawn as a Mermaid flowchart for docs/ARCHITECTURE.md.
#include "tools/layers/LayerMap.h"

#include <string>

namespace layers {

// One box per folder, grouped by layer with the highest on top, and an arrow
// for each "may include" that no road through other folders already implies;
// the map's known wrong includes between folders are dotted arrows.
std::string MermaidDiagram(const LayerMap& map);

}  // namespace layers
