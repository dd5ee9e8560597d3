// A large catalogue for the benchmarks, and the bare queries behind a
// content type's tree.
#pragma once

#include "store/CatalogueSession.h"

#include <string>

namespace bench {

// Catalogue source: types 1..types, each with classesPerType classes
// (numbered type × 1000 + n) of titlesPerClass titles.
inline std::string LargeCatalogueSource(int types, int classesPerType, int titlesPerClass) {
    std::string source;
    int fileId = 1;
    for (int type = 1; type <= types; ++type)
        for (int c = 0; c < classesPerType; ++c) {
            const std::string classNumber = std::to_string(type * 1000 + c);
            source += "class: " + classNumber + " | " + std::to_string(type) + " | 分类" +
                      classNumber + "\n";
            for (int t = 0; t < titlesPerClass; ++t, ++fileId)
                source += "title: " + std::to_string(fileId) + " | " + classNumber + " | 儿歌标题" +
                          std::to_string(fileId) + "\n";
        }
    return source;
}

// Text 1 for the type, then text 2 per class, reading every name: what a
// tree of the type is filled from. Returns the rows read.
inline int BareTypeFill(store::CatalogueSession& catalogue, const std::string& type) {
    int rows = 0;
    for (const store::TitleClass& titleClass : catalogue.ClassesOfType(type))
        rows += 1 + static_cast<int>(catalogue.TitlesOfClass(titleClass.number).size());
    return rows;
}

}  // namespace bench
