// The view pages' tests: the data folder and the pictures.
#include "ViewTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include "tests/support/TestSupport.h"

namespace viewtest {

DataHome::DataHome()
    : m_before(qgetenv("XDG_DATA_HOME")), m_wasSet(qEnvironmentVariableIsSet("XDG_DATA_HOME")) {
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(m_scratch.Path().string()));
}

DataHome::~DataHome() {
    m_store.reset();
    if (m_wasSet)
        qputenv("XDG_DATA_HOME", m_before);
    else
        qunsetenv("XDG_DATA_HOME");
}

store::ParentsStore& DataHome::Store() {
    if (!m_store)
        m_store = std::make_unique<store::ParentsStore>(store::ParentsStore::DefaultFolder());
    return *m_store;
}

void ShowAndShoot(QWidget& page, const char* name, int height) {
    page.resize(620, height);
    page.show();
    testsupport::WaitFor([&] { return page.isVisible(); });
    const QString folder = qEnvironmentVariable("LALORA_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // The charts lay out their axes and legends on posted events.
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    page.grab().save(folder + "/" + name + ".png");
}

}  // namespace viewtest
