// How windows with pages are composed, on a real X display: where OpenGL is
// drawn by the processor (a virtual display has no graphics card), a window
// with a page is composed in software and the page still reaches the screen.
// Skipped without a display, or where a graphics card draws OpenGL.
#include "platform/Composition.h"
#include "platform/Window.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPixmap>
#include <QQuickWindow>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <memory>

namespace {

using namespace std::chrono_literals;

bool OpenGlDrawnBySoftware() {
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface))
        return true;
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    const QByteArray renderer(name ? name : "");
    context.doneCurrent();
    return renderer.contains("llvmpipe") || renderer.contains("softpipe");
}

TEST(Composition, AWindowWithAPageIsComposedInSoftwareWhereOpenGlIsDrawnBySoftware) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "no X display";
    if (!OpenGlDrawnBySoftware())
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

// A real X display when there is one.
int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --no-sandbox");
    std::unique_ptr<QApplication> app;
    if (!listing)
        app = std::make_unique<QApplication>(argc, argv);
    return RUN_ALL_TESTS();
}
