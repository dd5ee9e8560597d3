#include "FolderChooser.h"

#include "Gbk.h"

#include <QFile>
#include <QFileDialog>

#include <filesystem>

namespace platform {
namespace {

FolderChooserHook& Hook() {
    static FolderChooserHook hook;
    return hook;
}

}  // namespace

void SetFolderChooserHook(FolderChooserHook hook) {
    Hook() = std::move(hook);
}

std::string BrowseForFolder(QWidget* owner, std::string_view title) {
    if (Hook())
        return Hook()(FolderChooserCall{owner, std::string(title)});
    const QString folder = QFileDialog::getExistingDirectory(owner, GbkToQString(title), QString(),
                                                             QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return {};
    std::string path = GbkPath(std::filesystem::path(QFile::encodeName(folder).toStdString()));
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace platform
