// How windows with pages are composed, on a real X display: where OpenGL is
// drawn by the processor (a virtual display has no graphics card), a window
// with a page is composed in software and the page still reaches the screen.
// Skipped without a display, or where a graphics card draws OpenGL.
#include "platform/Composition.h"
#include "platform/Window.h"
#include "tests/support/TestSupport.h"

#include <QGuiApplication>
#include <QImage>
#include <QOpenGLWidget>
#include <QPixmap>
#include <QQuickWindow>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(Composition, AWindowWithAPageIsComposedInSoftwareWhereOpenGlIsDrawnBySoftware) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "no X display";
    if (!platform::OpenGlDrawnBySoftware())
        GTEST_SKIP() << "a graphics card draws OpenGL here";

    platform::ChooseComposition();
    EXPECT_TRUE(platform::ComposesInSoftware());
    EXPECT_EQ(QQuickWindow::sceneGraphBackend(), QStringLiteral("software"));

    QWidget window;
    window.setGeometry(40, 40, 320, 240);
    platform::ComposeWithOpenGl(&window);
    EXPECT_EQ(window.findChild<QOpenGLWidget*>(), nullptr);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new QWebEngineView(&window);
    layout->addWidget(view);
    view->setHtml(QStringLiteral("<body style='margin:0;background:#00c000'></body>"));
    window.show();

    const auto pageShown = [&] {
        const QPoint centre = view->mapToGlobal(view->rect().center());
        const QImage shot =
            window.screen()->grabWindow(0, centre.x(), centre.y(), 1, 1).toImage();
        return !shot.isNull() && shot.pixelColor(0, 0) == QColor(0, 0xc0, 0);
    };
    EXPECT_TRUE(testsupport::WaitFor(pageShown, 30s)) << "the page never reached the screen";
    ASSERT_NE(window.windowHandle(), nullptr);
    EXPECT_EQ(window.windowHandle()->surfaceType(), QSurface::RasterSurface);
}

}  // namespace
