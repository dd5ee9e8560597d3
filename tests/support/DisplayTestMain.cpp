// Test entry for tests on a real X display when there is one (offscreen
// otherwise, where they skip themselves): OpenGL contexts shared as the web
// engine needs, the engine without the GPU process a virtual display has no
// use for, and without the sandbox Chromium refuses to start as root.
#include <QApplication>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const auto add = [&flags](const char* flag) {
        if (!flags.contains(flag))
            flags += QByteArray(" ") + flag;
    };
    add("--disable-gpu");
    if (geteuid() == 0)
        add("--no-sandbox");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    std::unique_ptr<QApplication> app;
    if (!listing)
        app = std::make_unique<QApplication>(argc, argv);
    return RUN_ALL_TESTS();
}
