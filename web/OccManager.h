#pragma once
// The control-container managers: what makes the page ("control site") a
// browser control is hosted in. One manager is installed for the whole
// process; each CWebBrowser2 installs its own CCustomOccManager when it is
// constructed and puts the default one back when it is destroyed.
class CWebBrowser2;
class QWebEnginePage;

// The default manager: a plain page on the program's profile, with none of
// the program's host customisation.
class COccManager {
public:
    virtual ~COccManager() = default;
    // A new site for `browser`'s control, parented to `browser`; null when it
    // cannot be made.
    virtual QWebEnginePage* CreateSite(CWebBrowser2* browser);
};

// Makes CCustomControlSite pages: no context menu, the key filter, script
// boxes of the program's own, no window.external.
class CCustomOccManager : public COccManager {
public:
    QWebEnginePage* CreateSite(CWebBrowser2* browser) override;
};

// Installs `manager` process-wide; null puts the default manager back.
void AfxEnableControlContainer(COccManager* manager = nullptr);
// The installed manager (the default one unless a browser installed its own).
COccManager* AfxGetOccManager();
COccManager* AfxGetDefaultOccManager();
