// Pictures of the skin chooser open under a stand-in main window (bound to
// "mainframe11") with three colour presets, a texture and transparency, and of
// the settings dialog; prints the folder. Not part of the test run.
//   skinchooser_showcase [output folder]
#include "settings/CacheFolder.h"
#include "settings/DlgSettings.h"
#include "skin/DlgSkin.h"

#include "external/skin/SkinDLL.h"
#include "external/skin/SkinState.h"
#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "res/dialogs/Dialogs.h"
#include "tests/support/SampleWindow.h"
#include "tests/support/CatalogueFixture.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <cstdio>

namespace {

// The desktop behind the windows, so that transparency shows.
QImage Desktop(QSize size) {
    // Fills a sky gradient and then translucent white diagonals every 40 pixels; starting x at
    // minus the height lets the lines also cover the lower-left corner.
    QImage desk(size, QImage::Format_RGB32);
    QPainter p(&desk);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x3A, 0x6E, 0xA5));
    sky.setColorAt(1, QColor(0x9C, 0xC7, 0xE8));
    p.fillRect(desk.rect(), sky);
    p.setPen(QPen(QColor(255, 255, 255, 90), 3));
    for (int x = -size.height(); x < size.width(); x += 40)
        p.drawLine(x, size.height(), x + size.height(), 0);
    return desk;
}

// The main window as the screen shows it (with its opacity) and the chooser over it.
QImage Compose(QWidget& main, CDlgSkin& chooser) {
    // Lets pending layout and painting run so the grabs show the latest state.
    QApplication::processEvents();
    // The union of both windows with a 20-pixel margin of desktop on each side.
    const QRect area = main.frameGeometry().united(chooser.geometry()).adjusted(-20, -20, 20, 20);
    QImage shot = Desktop(area.size());
    QPainter p(&shot);
    // The main window is drawn at its own opacity, so its transparency shows the desktop through;
    // the chooser is then drawn opaque.
    p.setOpacity(main.windowOpacity());
    p.drawPixmap(main.geometry().topLeft() - area.topLeft(), main.grab());
    p.setOpacity(1);
    if (chooser.isVisible())
        p.drawPixmap(chooser.geometry().topLeft() - area.topLeft(), chooser.grab());
    return shot;
}

// Returns the push button the skin binds to item.btn.skin, or nullptr when none is bound.
QPushButton* SkinButton(QWidget& main) {
    for (auto* b : main.findChildren<QPushButton*>())
        if (SkinState::Instance().ElementOf(b) == std::optional<std::string>("item.btn.skin"))
            return b;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The first argument, if given, is the output folder; otherwise a folder under the system temp
    // directory is used.
    const QString folder = argc > 1 ? argv[1] : QDir::temp().filePath("lalora-chooser-shots");
    QDir().mkpath(folder);
    // Answers every message box at once with IDOK and prints its text, so no box blocks the run.
    platform::SetMessageBoxHook([](const platform::MessageBoxCall& box) {
        std::fprintf(stderr, "message box: %s\n", platform::GbkToUtf8(box.text).c_str());
        return platform::IDOK;
    });
    testsupport::CatalogueFixture catalogue(testsupport::SmallCatalogueSource());
    if (!LoadInstalledPackages())
        std::fprintf(stderr, "some skin packages did not load\n");

    SampleWindow sample = MakeSampleWindow();
    QWidget& main = *sample.frame;
    main.move(40, 40);
    main.show();
    platform::SetMainWindow(&main);
    QPushButton* button = SkinButton(main);

    // The chooser is placed from the skin button's screen rectangle, created owned by the main
    // window and shown under that button.
    CDlgSkin chooser(platform::GetWindowRect(button), catalogue.Catalogue(), &main);
    chooser.Create(&main);
    chooser.ShowUnder(platform::GetWindowRect(button));
    auto save = [&](const char* name) { Compose(main, chooser).save(QDir(folder).filePath(name)); };
    save("chooser-default.png");
    for (const char* item : {"item.color.33", "item.color.55", "item.color.88"}) {
        chooser.OnSkinItemClick(item);
        save((std::string("chooser-") + item + ".png").c_str());
    }
    // A texture item is chosen only after switching to the texture page.
    chooser.OnSkinItemClick("radiobtn.texture");
    chooser.OnSkinItemClick("item.texture.44");
    save("chooser-texture44.png");
    // Back to the colour page, where the sliders are shown.
    chooser.OnSkinItemClick("radiobtn.color");
    auto* transparency = chooser.GetDlgItemAs<QSlider>(res::IDC_SLIDER_TRANSPARENCY);
    transparency->setValue(150);
    QTest::keyClick(transparency, Qt::Key_Right);  // a step and its release

    save("chooser-transparency.png");
    chooser.OnSkinItemClick("radiobtn.theme");
    save("chooser-theme-page.png");

    // A cache path with non-ASCII characters, so the settings picture shows how such a path is
    // drawn.
    settings::WriteViedoPath("/home/宝宝/Lalora缓存");
    CDlgSettings settingsDialog;
    settingsDialog.Create();
    settingsDialog.show();
    QApplication::processEvents();
    settingsDialog.grab().save(QDir(folder).filePath("settings-dialog.png"));
    // Prints the absolute folder on stdout for whoever ran the tool.
    std::printf("%s\n", qPrintable(QDir(folder).absolutePath()));
    return 0;
}
