// A program instance for the tests that need a real second process: "play"
// plays a title for ten minutes of fake time with the rules of the folder's
// "Parents.dat", says so and waits to be killed; "second" is a second start
// that got as far as the store, plays a minute and says what the store told it.
#include "player/playtime/FakeClock.h"
#include "player/playtime/TimeKeeper.h"
#include "store/ParentsStore.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

using namespace std::chrono_literals;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const std::string mode = argv[2];
    playtime::FakeClock clock(QDateTime(QDate(2024, 6, 3), QTime(9, 0)));
    store::ParentsStore parents(argv[1]);
    playtime::TimeKeeper keeper(clock, parents);
    keeper.TitleStarted("两只老虎", "儿歌");
    const int seconds = mode == "play" ? 600 : 60;
    for (int i = 0; i < seconds; ++i) {
        clock.Advance(1s);
        keeper.Tick();
    }
    if (mode == "second") {
        std::printf("saving %d\n", static_cast<int>(parents.Health().saving));
        return 0;
    }
    std::printf("played %d\n", seconds);
    std::fflush(stdout);
    // Killed here; a parent that goes away closes the input and ends it too.
    std::string line;
    std::getline(std::cin, line);
    return 3;
}
