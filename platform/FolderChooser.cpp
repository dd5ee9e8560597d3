#include "FolderChooser.h"

#include "Gbk.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

#include <filesystem>
#include <system_error>

namespace platform {
namespace {

FolderChooserHook& Hook() {
    static FolderChooserHook hook;
    return hook;
}

// The folder a path names if it exists, else the nearest one above it; the
// home folder for an empty or relative path, or when none exists.
QString ExistingFolderAt(std::string_view programPath) {
    std::filesystem::path folder = FsPath(programPath);
    if (programPath.empty() || !folder.is_absolute())
        return QDir::homePath();
    std::error_code error;
    while (!std::filesystem::is_directory(folder, error) && folder.has_relative_path())
        folder = folder.parent_path();
    return std::filesystem::is_directory(folder, error)
               ? QFile::decodeName(QByteArray::fromStdString(folder.string()))
               : QDir::homePath();
}

}  // namespace

void SetFolderChooserHook(FolderChooserHook hook) {
    Hook() = std::move(hook);
}

std::string BrowseForFolder(QWidget* owner, std::string_view title, std::string_view startFolder) {
    if (Hook())
        return Hook()(FolderChooserCall{owner, std::string(title), std::string(startFolder)});
    // Qt's own chooser, not the desktop's: it speaks the program's language
    // (Qt's translations) whatever language the desktop speaks.
    QFileDialog dialog(owner, GbkToQString(title), ExistingFolderAt(startFolder));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString folder = dialog.selectedFiles().constFirst();
    std::string path = GbkPath(std::filesystem::path(QFile::encodeName(folder).toStdString()));
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace platform
