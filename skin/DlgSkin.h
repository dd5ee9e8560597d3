#pragma once
// The skin chooser (template 105): a small pop-up under the main window's skin
// button. Its pages, colour and texture swatches are drawn by the skin element
// "changeskin" and reach it as item clicks; its four sliders set hue,
// saturation, brightness and the main window's transparency when let go.
// Every choice takes effect at once and, except transparency, is saved as the
// user's skin row. It hides when it loses the activation or the focus.
#include "platform/Dialog.h"
#include "store/CatalogueFile.h"

#include <QRect>

#include <string>

class CDlgSkin : public platform::CDialog {
    Q_OBJECT
public:
    // The chooser's size when shown.
    static constexpr int kWidth = 138;
    static constexpr int kHeight = 197;

    // `buttonRect` (the skin button, screen coordinates) is not used: the
    // opener places the chooser. `catalogue` holds the saved skin row.
    CDlgSkin(const QRect& buttonRect, store::CatalogueFile catalogue, QWidget* parent);
    ~CDlgSkin() override;

    // The opener's placement: the chooser's top-right corner under the
    // button's bottom-right corner, kWidth × kHeight, shown on top.
    void ShowUnder(const QRect& buttonRect);

    // Writes the user's skin row (update, or insert when there is none) with
    // the current texture; a missing catalogue shows CODE:1002 and saves nothing.
    void SaveSkin(int hue, int saturation, int brightness, const std::string& theme);

    // The current texture item name, "" for none.
    const std::string& Texture() const { return m_strTexture; }

    // The engine's item-click message (6324) for this window; returns 0.
    long OnSkinItemClick(const std::string& name);

protected:
    bool OnInitDialog() override;
    void OnHScroll(int code, int pos, QWidget* scrollBar) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void PlaceSlidersFromSkin();
    void SelectPage(const std::string& page);
    void ApplyPreset(int hue, int saturation, const char* texture);
    // The window the transparency applies to: the chooser's parent (the main window).
    QWidget* OwnerWindow() const;

    store::CatalogueFile m_catalogue;
    std::string m_strTexture;
};
