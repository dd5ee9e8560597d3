// lalora-icons: writes the program's icon at the sizes the program draws it
// (16, 32 and 48 pixels) into an icon theme folder: OUT/<n>x<n>/apps/lalora.png.
#include "res/dialogs/Dialogs.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: lalora-icons OUT-FOLDER\n");
        return 2;
    }
    const QIcon icon = res::LoadIcon(res::IDR_MAINFRAME_ICON);
    for (const int size : {16, 32, 48}) {
        const QString folder =
            QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
        const QPixmap pixmap = icon.pixmap(size, size);
        if (pixmap.width() != size || !QDir().mkpath(folder) ||
            !pixmap.save(folder + QStringLiteral("/lalora.png"))) {
            std::fprintf(stderr, "lalora-icons: cannot write the %d pixel icon\n", size);
            return 1;
        }
    }
    return 0;
}
