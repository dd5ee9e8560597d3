#include "DlgSettings.h"

#include "settings/Autostart.h"
#include "settings/CacheFolder.h"

#include "platform/FileSystem.h"
#include "platform/FolderChooser.h"
#include "platform/MessageBox.h"
#include "res/Strings.h"
#include "res/dialogs/Dialogs.h"

using namespace res;

CDlgSettings::CDlgSettings(QWidget* parent) : CDialog(Dialog178(), parent) {}

CDlgSettings::~CDlgSettings() = default;

bool CDlgSettings::OnInitDialog() {
    CDialog::OnInitDialog();
    setWindowIcon(LoadIcon(IDR_MAINFRAME_ICON));
    const std::string value = settings::ReadViedoPath();
    if (value.empty())
        platform::MessageBox(this, Code1001Text(), kTitleVantri, platform::MB_ICONHAND);
    SetDlgItemText(IDC_EDIT_CACHE_PATH, value);
    // The check box starts unchecked whatever the autostart entry holds.
    return true;
}

bool CDlgSettings::OnCommand(int id, int code) {
    if (code == platform::BN_CLICKED) {
        switch (id) {
        case IDC_BTN_BROWSE: OnBrowse(); return true;
        case platform::IDC_OK: OnClickedOk(); return true;
        case IDC_CHECK_AUTOSTART: OnAutoStart(); return true;
        default: break;
        }
    }
    return CDialog::OnCommand(id, code);
}

void CDlgSettings::OnBrowse() {
    // The chooser opens at the folder the field names. A cancelled choice
    // empties the field, as the chooser gives no path back.
    SetDlgItemText(IDC_EDIT_CACHE_PATH,
                   platform::BrowseForFolder(this, kBrowseCacheFolderTitle,
                                             GetDlgItemText(IDC_EDIT_CACHE_PATH)));
}

void CDlgSettings::OnClickedOk() {
    // Whatever the field holds, the empty text included; a file that cannot be
    // written keeps its old value, which the caller then reads.
    settings::WriteViedoPath(GetDlgItemText(IDC_EDIT_CACHE_PATH));
    OnOK();
}

void CDlgSettings::OnAutoStart() {
    if (!settings::WriteAutostartEntry())
        platform::MessageBox(this, kAutostartFailed, platform::ExecutableBaseName(),
                             platform::MB_OK | platform::MB_ICONEXCLAMATION);
}
