#include "DialogUnits.h"

#include "Gbk.h"

#include <QFontMetrics>
#include <QStringList>

#include <mutex>

namespace platform {
namespace {

void RegisterFaceSubstitutes() {
    static std::once_flag once;
    std::call_once(once, [] {
        const QStringList cjk = {QStringLiteral("WenQuanYi Zen Hei"),
                                 QStringLiteral("Noto Sans CJK SC"),
                                 QStringLiteral("Noto Sans SC")};
        for (const char* face : {"MS Shell Dlg", "MS Shell Dlg 2", "新宋体", "宋体"})
            QFont::insertSubstitutions(GbkToQString(face), cjk);
    });
}

int MulDiv(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : (product - half) / denominator);
}

}  // namespace

QFont DialogFont(std::string_view gbkName, int pointSize) {
    RegisterFaceSubstitutes();
    QFont font(GbkToQString(gbkName));
    font.setPixelSize(MulDiv(pointSize, 96, 72));
    return font;
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    static const QString alphabet =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QFontMetrics metrics(font);
    // The Song faces the templates name are exactly one em high, where the CJK
    // face that stands in for them is taller (and taller again in some CJK
    // fonts); their layouts were made for the em: the player's button row under
    // its seek bar, the category tiles above the tab row, a main window that
    // fits a small screen. "MS Shell Dlg" is the Song face on the Chinese
    // desktops the templates were laid out on.
    const bool songFace = font.family() == GbkToQString("新宋体") ||
                          font.family() == GbkToQString("宋体") ||
                          font.family() == QLatin1String("MS Shell Dlg");
    const int height = songFace && font.pixelSize() > 0 ? font.pixelSize() : metrics.height();
    return {(metrics.horizontalAdvance(alphabet) / 26 + 1) / 2, height};
}

QRect MapDialogRect(const DialogBaseUnits& units, int x, int y, int cx, int cy) {
    return QRect(MulDiv(x, units.x, 4), MulDiv(y, units.y, 8), MulDiv(cx, units.x, 4),
                 MulDiv(cy, units.y, 8));
}

}  // namespace platform
