/*
 * Runs the skin chooser pop-up. The constructor routes the skin engine's item clicks for this
 * window to OnSkinItemClick. OnInitDialog sets the slider ranges, hands the window and its sliders
 * to the skin library and places the sliders from the skin's layout. Page clicks only redraw the
 * chooser, while swatch clicks and slider releases apply the colour at once and end in SaveSkin,
 * which opens a fresh catalogue session for each write. m_strTexture is the state they share:
 * texture presets replace it and every save writes it.
 */
#include "DlgSkin.h"

#include "ChooserAccessibility.h"

#include "external/skin/SkinDLL.h"
#include "external/skin/SkinEngine.h"
#include "external/skin/SkinState.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "res/DataFaultBox.h"
#include "res/dialogs/Dialogs.h"
#include "store/CatalogueSession.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QSlider>

#include <optional>

using namespace res;

namespace {

// Parallel to kSliderElements and to OnInitDialog's range table: index i is the same slider in all
// three, in the order hue, saturation, brightness, transparency.
constexpr int kSliders[] = {IDC_SLIDER_HUE, IDC_SLIDER_SATURATION, IDC_SLIDER_BRIGHTNESS,
                            IDC_SLIDER_TRANSPARENCY};
constexpr const char* kSliderElements[] = {"slider.hue", "slider.sat", "slider.bri", "slider.tran"};
// Each name is spliced into "radiobtn.<page>" for click matching and radio state, and into
// "drawitem.<page>" for the page body.
constexpr const char* kPages[] = {"color", "texture", "theme"};

// One swatch: the hue and saturation it applies, and the texture item it selects.
struct Preset {
    const char* item;
    int hue;
    int saturation;
    const char* texture;  // null: a colour item, which keeps the current texture
};

// In the order the names are compared; brightness is 0 in every preset.
constexpr Preset kPresets[] = {
    {"item.color.11", 10, -30, nullptr},
    {"item.color.22", 0, 0, nullptr},
    {"item.color.33", 108, -35, nullptr},
    {"item.color.44", 136, 0, nullptr},
    {"item.color.55", -180, -25, nullptr},
    {"item.color.66", -150, -25, nullptr},
    {"item.color.77", -100, -49, nullptr},
    {"item.color.88", 23, -100, nullptr},
    {"item.texture.11", 10, -30, "skin.texture11"},
    {"item.texture.22", 0, 0, "skin.texture22"},
    {"item.texture.33", 108, -35, "skin.texture33"},
    {"item.texture.44", 136, 0, "skin.texture44"},
    {"item.texture.55", -180, -25, "skin.texture55"},
    {"item.texture.66", -150, -25, "skin.texture66"},
    {"item.texture.77", -100, -49, "skin.texture77"},
    {"item.texture.88", 23, -100, "skin.texture88"},
    {"item.texture.99", 10, -30, ""},
};

// Recognised; what a theme should do is not settled, so they change nothing.
constexpr const char* kThemeItems[] = {"item.theme.11", "item.theme.22", "item.theme.33",
                                       "item.theme.44"};

}  // namespace

CDlgSkin::CDlgSkin(const QRect& /*buttonRect*/, store::CatalogueFile catalogue, QWidget* parent)
    : CDialog(Dialog105(), parent), m_catalogue(std::move(catalogue)) {
    // Every chooser makes this call, but only the first call in the process has an effect.
    InstallChooserAccessibility();
    connect(&SkinState::Instance(), &SkinState::ItemClicked, this,
            [this](QWidget* window, const std::string& name) {
                // SkinState reports clicks for any skinned window, so clicks that belong to other
                // windows are dropped here.
                if (window == this)
                    RunHandler([&] { OnSkinItemClick(name); });
            });
}

CDlgSkin::~CDlgSkin() = default;

// Starts hidden, and ShowUnder shows it later. The ranges are set before any preset calls
// setValue, so hue -180 is not clamped to QSlider's default range of 0..99.
bool CDlgSkin::OnInitDialog() {
    CDialog::OnInitDialog();
    platform::ShowWindow(this, platform::SW_HIDE);
    // Transparency 30..255 feeds OnHScroll's (285 - t) / 255: t = 30 gives opacity 1.0 and t = 255
    // gives about 0.12.
    const std::pair<int, int> ranges[] = {{-180, 180}, {-100, 100}, {-100, 100}, {30, 255}};
    for (int i = 0; i < 4; ++i)
        if (auto* slider = GetDlgItemAs<QSlider>(kSliders[i]))
            slider->setRange(ranges[i].first, ranges[i].second);
    // The dialog is registered under "changeskin", the element whose props PlaceSlidersFromSkin
    // reads. Each slider gets its own element name.
    SkinDLL_SubclassWindow(this, "changeskin");
    for (int i = 0; i < 4; ++i)
        SkinDLL_SubclassWindow(GetDlgItem(kSliders[i]), kSliderElements[i]);
    PlaceSlidersFromSkin();
    return true;
}

void CDlgSkin::PlaceSlidersFromSkin() {
    // The chooser's drawn layout is the skin's, so the skin also says where
    // the sliders sit among its items; without a package the template's
    // places stand.
    const SkinElement* e = SkinEngine::Instance().Library().Find("changeskin");
    if (!e)
        return;
    const QJsonObject places = e->props.value("controls").toObject();
    for (int i = 0; i < 4; ++i) {
        // Each entry is [x, y, width, height], keyed by the slider's element name, for example
        // "slider.hue": [10, 40, 118, 16]. A missing entry, or one of any other length, leaves
        // that slider where it is.
        const QJsonArray r = places.value(kSliderElements[i]).toArray();
        if (QWidget* slider = GetDlgItem(kSliders[i]); slider && r.size() == 4)
            slider->setGeometry(r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt());
    }
}

void CDlgSkin::ShowUnder(const QRect& buttonRect) {
    // Edges as the window system counts them: right and bottom exclusive.
    const int right = buttonRect.x() + buttonRect.width();
    const int bottom = buttonRect.y() + buttonRect.height();
    // Right-aligned: a button at x 500 with width 20 gives right = 520, so the chooser spans x
    // 382..520 (kWidth 138) and its top sits on the button's bottom edge.
    setGeometry(right - kWidth, bottom, kWidth, kHeight);
    show();
    raise();
    activateWindow();
}

// Names are tried in turn: the page radios, then the presets, then the theme items. The first
// match wins, an unknown name falls through, and every path returns 0.
long CDlgSkin::OnSkinItemClick(const std::string& name) {
    for (const char* page : kPages)
        if (name == std::string("radiobtn.") + page) {
            SelectPage(page);
            return 0;
        }
    for (const Preset& preset : kPresets)
        if (name == preset.item) {
            ApplyPreset(preset.hue, preset.saturation, preset.texture);
            return 0;
        }
    for (const char* theme : kThemeItems)
        if (name == theme)
            return 0;
    return 0;
}

// Only the colour page shows the four sliders. Each radio toggles its check and uncheck sub-items,
// so that only the selected page's radio looks checked.
void CDlgSkin::SelectPage(const std::string& page) {
    const bool sliders = page == "color";
    for (int id : kSliders)
        platform::ShowWindow(GetDlgItem(id), sliders ? platform::SW_SHOWNA : platform::SW_HIDE);
    for (const char* radio : kPages) {
        const std::string item = std::string("radiobtn.") + radio;
        const int on = page == radio ? 1 : 0;
        // The selected page gets uncheck 0 and check 1; every other page gets the reverse.
        SkinDLL_DirectUI_SetEventItemSubItemVisible(this, item.c_str(), "item.uncheck", 1 - on,
                                                    1 - on);
        SkinDLL_DirectUI_SetEventItemSubItemVisible(this, item.c_str(), "item.check", on, on);
    }
    for (const char* drawn : kPages) {
        const std::string item = std::string("drawitem.") + drawn;
        const bool on = page == drawn;
        // The page body is shown only for the selected page; the last two arguments are 1, 0 there
        // and 0, 1 for the rest.
        SkinDLL_DirectUI_SetSubItemVisible(this, item.c_str(), on ? 1 : 0, on ? 0 : 1);
    }
}

// Moves the hue, saturation and brightness sliders (brightness always to 0), applies the colour
// and saves it; the transparency slider keeps its value. The texture is stored before SaveSkin
// because SaveSkin writes m_strTexture. A colour preset, with a null texture, saves the texture
// already chosen.
void CDlgSkin::ApplyPreset(int hue, int saturation, const char* texture) {
    const int brightness = 0;
    const std::pair<int, int> positions[] = {{IDC_SLIDER_HUE, hue},
                                             {IDC_SLIDER_SATURATION, saturation},
                                             {IDC_SLIDER_BRIGHTNESS, brightness}};
    for (const auto& [id, pos] : positions)
        if (auto* slider = GetDlgItemAs<QSlider>(id))
            slider->setValue(pos);
    SkinDLL_SetHSB(hue, saturation, brightness);
    if (texture)
        m_strTexture = texture;
    SaveSkin(hue, saturation, brightness, "");
    // Only texture presets push a texture to the main window's drawn "item.texture".
    if (texture)
        SkinDLL_DirectUI_SetSubItemValue(platform::MainWindow(), "item.texture",
                                         m_strTexture.c_str(), 1);
}

// Acts only when a drag ends, so the skin and the catalogue change once per release rather than on
// every step. Transparency is never saved: it only sets the owner's opacity.
void CDlgSkin::OnHScroll(int code, int /*pos*/, QWidget* /*scrollBar*/) {
    if (code != platform::SB_ENDSCROLL)
        return;
    // A missing slider reads as 0.
    auto position = [this](int id) {
        const auto* slider = GetDlgItemAs<QSlider>(id);
        return slider ? slider->value() : 0;
    };
    const int h = position(IDC_SLIDER_HUE);
    const int s = position(IDC_SLIDER_SATURATION);
    const int b = position(IDC_SLIDER_BRIGHTNESS);
    const int t = position(IDC_SLIDER_TRANSPARENCY);
    SkinDLL_SetHSB(h, s, b);
    SaveSkin(h, s, b, "");
    // Alpha 255 (opaque) at the slider's left end, 30 at its right end.
    if (QWidget* owner = OwnerWindow())
        owner->setWindowOpacity((285 - t) / 255.0);
}

// Transparency applies to the parent's top-level window; with no parent it falls back to the main
// window.
QWidget* CDlgSkin::OwnerWindow() const {
    QWidget* parent = parentWidget();
    return parent ? parent->window() : platform::MainWindow();
}

// Opens a new session for each save, so nothing stays open between choices. On failure the
// CODE:1002 box is owned by this dialog, and the choice, already applied on screen, is not stored.
void CDlgSkin::SaveSkin(int hue, int saturation, int brightness, const std::string& theme) {
    std::optional<store::CatalogueSession> session = store::CatalogueSession::Open(m_catalogue);
    if (!session) {
        ShowCode1002(this, platform::MB_ICONERROR);
        return;
    }
    session->SaveSkin(store::SkinRow{hue, saturation, brightness, m_strTexture}, theme);
}

void CDlgSkin::changeEvent(QEvent* event) {
    CDialog::changeEvent(event);
    // Hides when another window takes the activation while the chooser is shown; the isVisible
    // test skips a chooser that is already hidden.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        platform::ShowWindow(this, platform::SW_HIDE);
}

void CDlgSkin::focusInEvent(QFocusEvent* event) {
    CDialog::focusInEvent(event);
    platform::ShowWindow(this, platform::SW_SHOWNA);
}

void CDlgSkin::focusOutEvent(QFocusEvent* event) {
    CDialog::focusOutEvent(event);
    // Focus moving to one of its own sliders is not a loss.
    const QWidget* next = QApplication::focusWidget();
    // A null focus widget, meaning focus has left the application, also hides the chooser.
    if (!next || !isAncestorOf(next))
        platform::ShowWindow(this, platform::SW_HIDE);
}
