#pragma once
// The settings dialog (template 178): the cache folder, kept in the INI file
// only when OK is pressed, and the request to start with the desktop session,
// carried out at once on every click of its check box. Run modally with no
// parent; the caller re-reads the cache folder after IDOK.
#include "platform/Dialog.h"

class CDlgSettings : public platform::CDialog {
    Q_OBJECT
public:
    explicit CDlgSettings(QWidget* parent = nullptr);
    ~CDlgSettings() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

private:
    void OnBrowse();
    void OnClickedOk();
    void OnAutoStart();
};
