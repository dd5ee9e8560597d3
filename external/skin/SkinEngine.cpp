/*
 * The engine singleton draws every bound widget itself. Attach records a widget in m_bound,
 * installs the engine as its event filter and prepares trees with a delegate, a transparent
 * palette and a filtered viewport. eventFilter then answers Paint events through Paint, which
 * picks a skindraw function by widget type and element kind, and sends pointer events of panel
 * elements to PanelMouse. Restyle pushes skin colours into what Qt draws itself, Repaint schedules
 * updates, and both ignore unbound widgets. SkinState changes arrive through OnChanged, and
 * EnableHook lets Hook bind dialogs and menus that are polished later.
 */
#include "SkinEngine.h"

#include "external/skin/SkinItemDelegate.h"
#include "external/skin/SkinState.h"
#include "platform/FileSystem.h"
#include "platform/Gbk.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSlider>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The element auto-skinned dialogs get, and the one menus take colours from.
constexpr const char* kHookedWindowElement = "window.auto";
constexpr const char* kMenuElement = "menu";

// Backslashes become '/' first, so "skins\blue" and "skins/blue" give the same path. A non-empty
// path not starting with '/' gets ExecutableFolder() prepended by plain string concatenation, and
// an empty folder stays empty.
std::filesystem::path PackagePath(const std::string& folder) {
    std::string path = folder;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (!path.empty() && path.front() != '/')
        path = platform::ExecutableFolder() + path;
    return platform::FsPath(path);
}

// Sees every widget of the application once, when it is first polished.
class PolishHook : public QObject {
public:
    explicit PolishHook(std::function<void(QWidget*)> onPolish) : m_onPolish(std::move(onPolish)) {}

protected:
    // Only watches the events and never consumes them, so every widget still gets its Polish
    // event.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish && watched->isWidgetType())
            m_onPolish(static_cast<QWidget*>(watched));
        return false;
    }

private:
    std::function<void(QWidget*)> m_onPolish;
};

}  // namespace

// A function-local static: it is built on the first call, and that first call also connects the
// engine to SkinState::Changed.
SkinEngine& SkinEngine::Instance() {
    static SkinEngine engine;
    return engine;
}

SkinEngine::SkinEngine() {
    // Starts from the current colour shift, so widgets attached before any change already draw
    // shifted.
    m_looks.SetHsb(SkinState::Instance().Hsb());
    connect(&SkinState::Instance(), &SkinState::Changed, this, &SkinEngine::OnChanged);
}

void SkinEngine::ReadPackagesAhead(const std::vector<std::string>& folders,
                                   const std::string& password) {
    std::vector<SkinLibrary::Source> packages;
    for (const std::string& folder : folders)
        packages.push_back({PackagePath(folder), password});
    SkinLibrary::ReadAhead(std::move(packages));
}

bool SkinEngine::LoadPackage(const std::string& folder, const std::string& password) {
    return m_library.LoadPackage(PackagePath(folder), password);
}

const SkinElement* SkinEngine::ElementFor(const QWidget* widget) const {
    const auto element = SkinState::Instance().ElementOf(widget);
    return element ? m_library.Find(*element) : nullptr;
}

void SkinEngine::Attach(QWidget* widget) {
    // A null widget, or one that is already bound (insert reports no new entry), only gets a
    // repaint; Repaint ignores null.
    if (!widget || !m_bound.insert(widget).second) {
        Repaint(widget);
        return;
    }
    // When the widget is destroyed, every record keyed by it is dropped, including viewport
    // entries whose tree is this widget. The pointer is only compared here, never dereferenced.
    connect(widget, &QObject::destroyed, this, [this, widget] {
        m_bound.erase(widget);
        m_pointers.erase(widget);
        std::erase_if(m_viewports, [widget](const auto& v) { return v.second == widget; });
    });
    // Lets Qt track hover for the widget, so the drawn hover look can follow the pointer.
    widget->setAttribute(Qt::WA_Hover);
    widget->installEventFilter(this);
    if (auto* tree = qobject_cast<QTreeView*>(widget)) {
        // The engine draws the rows and their open/closed marks.
        tree->setItemDelegate(new SkinItemDelegate(tree));
        tree->setRootIsDecorated(false);
        // Base, Highlight and AlternateBase are made transparent so Qt's own fills do not cover
        // the background painted in the viewport's Paint filter or the delegate's rows.
        QPalette palette = tree->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Highlight, Qt::transparent);
        palette.setColor(QPalette::AlternateBase, Qt::transparent);
        tree->setPalette(palette);
        QWidget* viewport = tree->viewport();
        viewport->setAutoFillBackground(false);
        viewport->setMouseTracking(true);
        viewport->setAttribute(Qt::WA_Hover);
        viewport->installEventFilter(this);
        // Lets eventFilter find the owning tree, and so the tree's element, when a viewport
        // paints.
        m_viewports[viewport] = tree;
    } else if (const SkinElement* e = ElementFor(widget); e && e->kind == "text") {
        widget->setCursor(Qt::PointingHandCursor);  // link text
    } else if (!qobject_cast<QAbstractButton*>(widget) && !qobject_cast<QSlider*>(widget)) {
        // Without mouse tracking, MouseMove only arrives while a button is held, and PanelMouse
        // needs it for hover on drawn items.
        widget->setMouseTracking(true);  // hover on drawn items
    }
    // Restyle runs before Repaint so the first paint already uses the new palette or style sheets.
    Restyle(widget);
    Repaint(widget);
}

void SkinEngine::EnableHook(bool on) {
    // Installs the application-wide filter at most once, and only when an application object
    // exists.
    if (on && !m_hook && qApp) {
        m_hook = std::make_unique<PolishHook>([this](QWidget* w) {
            // Widgets bound explicitly (or already hooked) are skipped.
            if (!m_bound.count(w))
                Hook(w);
        });
        qApp->installEventFilter(m_hook.get());
    }
}

// A non-null window is a change for that window alone. A null window means the colour shift
// changed: it is re-read and every bound widget is redone.
void SkinEngine::OnChanged(QWidget* window) {
    if (window) {
        Restyle(window);
        Repaint(window);
        return;
    }
    m_looks.SetHsb(SkinState::Instance().Hsb());
    for (QWidget* w : m_bound) {
        Restyle(w);
        Repaint(w);
    }
}

void SkinEngine::Restyle(QWidget* widget) {
    if (!widget || !m_bound.count(widget))
        return;
    skindraw::Context c{m_looks, m_library};
    const SkinElement* e = ElementFor(widget);
    // Returns the element only when it has the expected kind; otherwise null, which the skindraw
    // functions treat as no element and draw in plain colours.
    const auto of = [e](const char* kind) { return e && e->kind == kind ? e : nullptr; };
    if (auto* tree = qobject_cast<QTreeView*>(widget)) {
        // The sheet is built once and set only on bars whose sheet differs, which avoids needless
        // restyling of unchanged bars.
        const QString sheet = skindraw::ScrollBarStyle(of("tree"), c);
        for (QScrollBar* bar : tree->findChildren<QScrollBar*>())
            if (bar->styleSheet() != sheet)
                bar->setStyleSheet(sheet);
        return;
    }
    // These widgets draw their own text in Paint, so their palette is left as it is.
    if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLabel*>(widget) ||
        qobject_cast<QSlider*>(widget))
        return;
    // A window drawn by Window or Panel: its labels and check boxes inherit this.
    const SkinElement* window = of("frame") ? e : of("window") ? e : of("panel");
    // Example: a plain widget bound to a "button" element gets a null window element here, so
    // WindowTextOf gives its no-element colour.
    const QColor text = skindraw::WindowTextOf(*widget, window, c);
    QPalette palette = widget->palette();
    // Comparing first avoids a setPalette call, with its palette-change handling, when nothing
    // changed.
    if (palette.color(QPalette::WindowText) != text) {
        palette.setColor(QPalette::WindowText, text);
        widget->setPalette(palette);
    }
}

void SkinEngine::Repaint(QWidget* widget) {
    if (!widget || !m_bound.count(widget))
        return;
    // A tree's rows paint in its viewport, so updating the tree widget alone would not redraw
    // them.
    if (auto* tree = qobject_cast<QTreeView*>(widget))
        tree->viewport()->update();
    widget->update();
}

void SkinEngine::DrawTreeItem(QPainter& p, const QStyleOptionViewItem& option, const QString& text,
                              const SkinElement* e) {
    skindraw::Context c{m_looks, m_library};
    // Stays white when the row does not belong to a QTreeView.
    QColor rows = Qt::white;
    if (const auto* tree = qobject_cast<const QTreeView*>(option.widget)) {
        const SkinElement* treeElement = ElementFor(tree);
        rows = skindraw::RowsBackground(
            *tree->viewport(), treeElement && treeElement->kind == "tree" ? treeElement : nullptr);
    }
    skindraw::TreeItem(p, option, text, e, rows, c);
}

void SkinEngine::Paint(QWidget* widget) {
    QPainter p(widget);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::TextAntialiasing);
    skindraw::Context c{m_looks, m_library};
    const SkinElement* e = ElementFor(widget);
    // An element of another kind than the widget takes is drawn as no element.
    auto of = [e](std::initializer_list<const char*> kinds) -> const SkinElement* {
        for (const char* kind : kinds)
            if (e && e->kind == kind)
                return e;
        return nullptr;
    };
    auto* button = qobject_cast<QAbstractButton*>(widget);
    auto* label = qobject_cast<QLabel*>(widget);
    // Panel comes first for any widget type. Labels are always drawn as Text, using the element
    // only when it is "text". Buttons are drawn as Text only with a "text" element, otherwise as
    // Button. Example: a push button bound to "text" is drawn through Text with its text, aligned
    // left and vertically centred.
    if (of({"panel"}))
        skindraw::Panel(p, *widget, *e, c, m_pointers[widget]);
    else if ((label || button) && (label || of({"text"})))
        skindraw::Text(p, *widget, label ? label->text() : button->text(),
                       label ? label->alignment() : Qt::AlignLeft | Qt::AlignVCenter, of({"text"}),
                       c);
    else if (button)
        skindraw::Button(p, *button, of({"button"}), c);
    else if (auto* slider = qobject_cast<QSlider*>(widget))
        skindraw::Slider(p, *slider, of({"slider"}), c);
    else
        skindraw::Window(p, *widget, of({"frame", "window"}), c);
}

bool SkinEngine::PanelMouse(QWidget* widget, const SkinElement& e, QEvent* event) {
    auto& pointer = m_pointers[widget];
    // Leave is not a mouse event, so mouse is null for it, no item is found and name is empty,
    // which clears hover. eventFilter only routes mouse events and Leave here, so the cast holds.
    const auto* mouse = event->type() == QEvent::Leave ? nullptr : static_cast<QMouseEvent*>(event);
    const SkinPanelItem* item =
        mouse ? skindraw::PanelItemAt(*widget, e, mouse->position().toPoint()) : nullptr;
    const std::string name = item ? item->name : std::string();
    std::string clicked;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Records the pressed item even when it is empty, so a press on empty space cancels an
        // earlier press.
        if (mouse->button() == Qt::LeftButton)
            pointer.pressed = name;
        break;
    case QEvent::MouseButtonRelease:
        if (mouse->button() == Qt::LeftButton) {
            // A click needs press and release on the same named item. Example: press on "ok",
            // release on "cancel" gives no click, and either way pressed is cleared.
            if (!name.empty() && name == pointer.pressed)
                clicked = name;
            pointer.pressed.clear();
        }
        break;
    default: break;
    }
    // Repaints when the hovered item changes, and on every press, release or leave, since the
    // pressed state may change the drawing even when hover did not.
    if (pointer.hovered != name || event->type() != QEvent::MouseMove) {
        pointer.hovered = name;
        widget->update();
    }
    // Emitted after the pointer state is updated and a repaint is scheduled.
    if (!clicked.empty())
        emit SkinState::Instance().ItemClicked(widget, clicked);
    // The widget itself still receives the mouse event.
    return false;
}

bool SkinEngine::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);

    if (auto it = m_viewports.find(widget); it != m_viewports.end()) {
        // The background is painted in the filter, before the viewport handles Paint.
        if (event->type() == QEvent::Paint) {
            QPainter p(widget);
            skindraw::Context c{m_looks, m_library};
            const SkinElement* e = ElementFor(it->second);
            skindraw::TreeBackground(p, *widget, e && e->kind == "tree" ? e : nullptr, c);
        }
        return false;  // the view draws its rows over it
    }
    // Tree widgets are left to Qt; their drawing happens through the viewport above and the item
    // delegate.
    if (!m_bound.count(widget) || qobject_cast<QTreeView*>(widget))
        return false;

    switch (event->type()) {
    // Returning true skips Qt's own painting of the widget entirely.
    case QEvent::Paint: Paint(widget); return true;
    case QEvent::Leave:
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        if (const SkinElement* e = ElementFor(widget); e && e->kind == "panel")
            return PanelMouse(widget, *e, event);
        if (event->type() == QEvent::Leave)
            widget->update();
        return false;
    case QEvent::Enter: widget->update(); return false;
    default: return false;
    }
}

void SkinEngine::Hook(QWidget* widget) {
    auto& state = SkinState::Instance();
    // Menus are styled only when SkinState allows it, and they are never added to m_bound.
    if (auto* menu = qobject_cast<QMenu*>(widget)) {
        if (state.MenusSkinned())
            SkinMenu(menu);
        return;
    }
    // Dialogs: the system's own (message boxes) and the program's (its dialog class).
    const bool dialog = qobject_cast<QDialog*>(widget) || widget->inherits("platform::CDialog");
    // A dialog is bound only while hooking is enabled, when it is a top-level window and when it
    // has no element yet, so an explicit binding always wins over "window.auto".
    if (!state.HookEnabled() || !widget->isWindow() || !dialog || state.ElementOf(widget))
        return;
    // Bind must come before Attach, because Attach and Restyle look up the element through
    // SkinState.
    state.Bind(widget, kHookedWindowElement);
    Attach(widget);
}

void SkinEngine::SkinMenu(QMenu* menu) {
    const SkinElement* e = m_library.Find(kMenuElement);
    // Without a "menu" element, props is empty and every colour falls back.
    const QJsonObject props = e ? e->props : QJsonObject();
    auto package = [&](const char* key, const char* fallback) {
        // toString returns the fallback when the key is missing or not a string.
        return QColor(props.value(key).toString(fallback));
    };
    const QColor background = package("background", "#FFF8E8");
    const QColor selection = package("selection", "#FF9A3C");
    // %3 serves both as the border and as the selected item's background. Fills pass through the
    // colour shift, and texts are made readable on their background. Since menus are not bound,
    // OnChanged does not rebuild this sheet.
    menu->setStyleSheet(
        QString("QMenu{background:%1;color:%2;border:2px solid %3;border-radius:6px;padding:4px;}"
                "QMenu::item{padding:5px 22px;border-radius:5px;}"
                "QMenu::item:selected{background:%3;color:%4;}"
                "QMenu::separator{height:2px;background:%5;margin:3px 8px;}")
            .arg(m_looks.Colour(background).name(),
                 m_looks.TextColour(package("color", "#5A3312"), background).name(),
                 m_looks.Colour(selection).name(),
                 m_looks.TextColour(package("selectedColor", "#3A1E08"), selection).name(),
                 m_looks.Colour(package("separator", "#FFD9A8")).name()));
}
