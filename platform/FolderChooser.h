#pragma once
// The platform's folder chooser (the shell's "browse for folder"). Tests
// install a hook that sees each request and answers it without a person.
#include <functional>
#include <string>
#include <string_view>

class QWidget;

namespace platform {

struct FolderChooserCall {
    QWidget* owner;
    std::string title;        // GBK
    std::string startFolder;  // GBK program path, as the caller gave it
};

// Returns the chosen folder as a program (GBK) path, or "" for no choice.
using FolderChooserHook = std::function<std::string(const FolderChooserCall&)>;

// Replaces the real chooser; an empty hook restores it.
void SetFolderChooserHook(FolderChooserHook hook);

// The file-system path of the folder the user chose (program path, no
// trailing '/'), or "" when the user cancelled. The chooser opens in
// `startFolder` (a program path), or in the nearest folder above it that
// exists; in the home folder when it names none.
std::string BrowseForFolder(QWidget* owner, std::string_view title, std::string_view startFolder);

}  // namespace platform
