/*
 * Decides once whether Qt Quick draws in software. It makes a throwaway OpenGL context on an
 * offscreen surface and reads the renderer's name. A missing context, or a name containing a known
 * processor rasterizer, switches the scene graph to software. That choice is kept in a
 * function-local flag that ComposesInSoftware reads back. Offscreen and minimal platforms, and a
 * backend already set through Qt's environment variables, are left untouched.
 */
#include "Composition.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <algorithm>
#include <array>

namespace platform {
namespace {

bool& InSoftware() {
    static bool inSoftware = false;
    return inSoftware;
}

// The renderer OpenGL names itself by, empty when no context can be made.
QByteArray OpenGlRenderer() {
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface))
        return {};
    // glGetString may return null, so that case is read as an empty name.
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    QByteArray renderer(name ? name : "");
    context.doneCurrent();
    return renderer;
}

}  // namespace

bool OpenGlDrawnBySoftware() {
    static constexpr std::array<const char*, 4> kSoftwareRenderers = {
        "llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader"};
    const QByteArray renderer = OpenGlRenderer();
    // An empty name, meaning no context could be made, counts as software too. The match is a
    // case-sensitive substring test, so "llvmpipe (LLVM 15)" matches.
    return renderer.isEmpty() ||
           std::any_of(kSoftwareRenderers.begin(), kSoftwareRenderers.end(),
                       [&renderer](const char* name) { return renderer.contains(name); });
}

void ChooseComposition() {
    const QString platformName = QGuiApplication::platformName();
    if (platformName == QLatin1String("offscreen") || platformName == QLatin1String("minimal"))
        return;
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") ||
        !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND"))
        return;
    if (!OpenGlDrawnBySoftware())
        return;
    // The flag is set just before the API is switched; if any earlier check returns,
    // ComposesInSoftware stays false.
    InSoftware() = true;
    // The pages' engine follows: it draws them in software too.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

bool ComposesInSoftware() {
    return InSoftware();
}

}  // namespace platform
