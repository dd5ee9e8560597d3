#pragma once
// The view pages' tests: a scratch data folder standing as $XDG_DATA_HOME
// for the life of the object, its "Parents.dat", and page pictures.
#include "store/ParentsStore.h"
#include "tests/support/TestSupport.h"

#include <QByteArray>

#include <memory>

class QWidget;

namespace viewtest {

class DataHome {
public:
    DataHome();
    ~DataHome();
    DataHome(const DataHome&) = delete;
    DataHome& operator=(const DataHome&) = delete;

    // The store in $XDG_DATA_HOME/Lalora, opened on first use.
    store::ParentsStore& Store();
    const std::filesystem::path& Path() const { return m_scratch.Path(); }

private:
    testsupport::ScratchDir m_scratch;
    QByteArray m_before;
    bool m_wasSet = false;
    std::unique_ptr<store::ParentsStore> m_store;
};

// Shows `page` at the corner's width (and its height unless told) and, when LALORA_SHOTS names a
// folder, writes its picture there as `<name>.png`.
void ShowAndShoot(QWidget& page, const char* name, int height = 560);

}  // namespace viewtest
