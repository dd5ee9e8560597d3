// A "Parents.dat" filled with days of history, as a family's after months of
// use, for the benchmarks of the parents' corner.
#pragma once

#include "store/ParentsStore.h"

#include <QDate>

#include <string>
#include <vector>

namespace bench {

// `days` days up to `today`, each with `titles` titles played, one extra time
// given, and 1800 s of use plus `moreSecondsPerDayBack` for each day further back.
inline void FillParentsHistory(store::ParentsStore& parents, QDate today, int days, int titles,
                               int moreSecondsPerDayBack = 0) {
    for (int back = 0; back < days; ++back) {
        const QDate day = today.addDays(-back);
        std::vector<store::TitlePlayDelta> played;
        for (int t = 0; t < titles; ++t)
            played.push_back({day, "儿歌第" + std::to_string(t) + "首", "儿歌", 60 + t * 7,
                              1 + t % 3, day.startOfDay(Qt::UTC).addSecs(3600 + t)});
        parents.SaveUsage({{day, 1800 + back * moreSecondsPerDayBack}}, played, today);
        parents.Log({{day.startOfDay(Qt::UTC).addSecs(7200), day},
                     store::ParentsEventKind::ExtraTime,
                     5,
                     {}});
    }
}

}  // namespace bench
