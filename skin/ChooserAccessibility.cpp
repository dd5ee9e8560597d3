/*
 * Exposes the skin chooser's drawn items to assistive tools. A factory, installed once, gives each
 * CDlgSkin a ChooserAccessible. It lists the window's widget children first, then one
 * DrawnItemAccessible per clickable panel item of the element SkinState binds to the window. Each
 * drawn item looks up its panel item by name on every call, so its rect, visibility and checked
 * state follow the chooser as it is drawn now. Pressing an item emits SkinState's ItemClicked.
 * ChooserItemName turns item names into the labels that are read out.
 */
#include "ChooserAccessibility.h"

#include "DlgSkin.h"

#include "external/skin/SkinDraw.h"
#include "external/skin/SkinEngine.h"
#include "external/skin/SkinState.h"
#include "platform/Format.h"
#include "platform/Gbk.h"
#include "res/Strings.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <iterator>
#include <map>
#include <string_view>
#include <vector>

namespace {

// Two lookups: SkinState gives the element bound to the chooser, and the engine's library resolves
// it. The result is null if either step fails, for example before the window is bound.
const SkinElement* ElementOf(const QWidget* chooser) {
    const auto element = SkinState::Instance().ElementOf(chooser);
    return element ? SkinEngine::Instance().Library().Find(*element) : nullptr;
}

// The swatch number of "<prefix>NN" (11, 22, … as 1, 2, …); 0 for none.
int SwatchNumber(std::string_view item, std::string_view prefix) {
    // With prefix "item.color.", "item.color.33" gives digits "33" and returns 3. "item.color.34",
    // "item.color.3" and "item.color.00" all give 0.
    if (item.substr(0, prefix.size()) != prefix)
        return 0;
    const std::string_view digits = item.substr(prefix.size());
    if (digits.size() != 2 || digits[0] != digits[1] || digits[0] < '1' || digits[0] > '9')
        return 0;
    return digits[0] - '0';
}

// One drawn item: no widget of its own, so its place, look and click are the
// chooser's.
class DrawnItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The name is computed once from the item string. State, rect and validity are looked up again
    // on each call.
    DrawnItemAccessible(QWidget* chooser, std::string item)
        : m_chooser(chooser),
          m_item(std::move(item)),
          m_name(platform::GbkToQString(ChooserItemName(m_item))) {}

    // Valid only while the chooser widget exists and its element still lists this item by name.
    bool isValid() const override { return m_chooser && Item(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return m_chooser ? m_chooser->window()->windowHandle() : nullptr;
    }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation) const override {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(m_chooser.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? m_name : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const SkinPanelItem* item = Item();
        if (!item || !m_chooser)
            return {};
        // The item's rect is in chooser coordinates. Only the top-left corner is mapped to the
        // screen; the size is kept.
        return QRect(m_chooser->mapToGlobal(item->rect.topLeft()), item->rect.size());
    }
    QAccessible::Role role() const override {
        return IsPage() ? QAccessible::PageTab : QAccessible::PushButton;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !Shown();
        if (IsPage()) {
            state.checkable = true;
            // Checked follows whether the "item.check" sub-item is visible for this item. When
            // SkinState gives no answer, only "radiobtn.color" counts as checked.
            state.checked = SkinState::Instance()
                                .EventSubItemVisible(m_chooser.data(), m_item, "item.check")
                                .value_or(m_item == "radiobtn.color");
        }
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        // A press acts only when the item is Shown, the same condition a pointer click would need.
        if (action == pressAction() && m_chooser && Shown())
            emit SkinState::Instance().ItemClicked(m_chooser.data(), m_item);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // Drawn where the pointer can reach it, on the chooser as it shows now.
    bool Shown() const {
        const SkinElement* element = m_chooser ? ElementOf(m_chooser) : nullptr;
        const SkinPanelItem* item = Item();
        // The item's centre is hit-tested against the chooser. If another item is found there,
        // this one counts as not shown.
        return element && item && m_chooser->isVisible() &&
               skindraw::PanelItemAt(*m_chooser, *element, item->rect.center()) == item;
    }

private:
    // rfind with position 0 works as a starts-with test on "radiobtn.".
    bool IsPage() const { return m_item.rfind("radiobtn.", 0) == 0; }
    const SkinPanelItem* Item() const {
        const SkinElement* element = m_chooser ? ElementOf(m_chooser) : nullptr;
        if (!element)
            return nullptr;
        for (const SkinPanelItem& item : element->items)
            if (item.name == m_item)
                return &item;
        return nullptr;
    }

    QPointer<QWidget> m_chooser;
    std::string m_item;
    QString m_name;
};

// The chooser window: its widgets (the sliders), then its drawn items, as
// its element (bound once the window is made) lists them.
class ChooserAccessible : public QAccessibleWidget {
public:
    explicit ChooserAccessible(QWidget* chooser)
        : QAccessibleWidget(chooser, QAccessible::Window) {}
    // Each registered interface is deleted here, so the ids handed to tools end with the window.
    ~ChooserAccessible() override {
        for (const auto& [name, id] : m_ids)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override {
        // Items are read again on every call. Child indices first cover the widget children, then
        // the clickable items in the element's order.
        return QAccessibleWidget::childCount() + static_cast<int>(Items().size());
    }
    QAccessibleInterface* child(int index) const override {
        const int widgets = QAccessibleWidget::childCount();
        if (index < widgets)
            return QAccessibleWidget::child(index);
        const std::vector<std::string> items = Items();
        const auto item = static_cast<std::size_t>(index - widgets);
        return item < items.size() ? Drawn(items[item]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<std::string> items = Items();
        // Looking an item up through Drawn creates and registers its interface as a side effect.
        for (std::size_t i = 0; i < items.size(); ++i)
            if (Drawn(items[i]) == child)
                return QAccessibleWidget::childCount() + static_cast<int>(i);
        return QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // x and y are compared with the global rects from rect(). Drawn items are tested before
        // widgets, and the first shown item containing the point wins.
        for (const std::string& name : Items()) {
            DrawnItemAccessible* item = Drawn(name);
            if (item->Shown() && item->rect().contains(x, y))
                return item;
        }
        return QAccessibleWidget::childAt(x, y);
    }

private:
    std::vector<std::string> Items() const {
        std::vector<std::string> items;
        if (const SkinElement* element = ElementOf(widget()))
            for (const SkinPanelItem& item : element->items)
                if (item.clickable)
                    items.push_back(item.name);
        return items;
    }
    // One interface per item for the window's life: tools keep its id.
    DrawnItemAccessible* Drawn(const std::string& name) const {
        // The QAccessible registry owns each interface; the map keeps only its id. On later calls
        // the same id resolves back to the same object.
        auto it = m_ids.find(name);
        if (it == m_ids.end())
            it = m_ids
                     .emplace(name, QAccessible::registerAccessibleInterface(
                                        new DrawnItemAccessible(widget(), name)))
                     .first;
        return static_cast<DrawnItemAccessible*>(QAccessible::accessibleInterface(it->second));
    }

    mutable std::map<std::string, QAccessible::Id> m_ids;
};

QAccessibleInterface* ChooserFactory(const QString&, QObject* object) {
    auto* chooser = qobject_cast<CDlgSkin*>(object);
    return chooser ? new ChooserAccessible(chooser) : nullptr;
}

}  // namespace

void InstallChooserAccessibility() {
    // The static local's initialiser runs only once, so repeated calls install the factory a
    // single time. The comma makes the expression yield true.
    static const bool installed = (QAccessible::installFactory(ChooserFactory), true);
    (void)installed;
}

std::string ChooserItemName(const std::string& item) {
    // The order of the three pages matches the indices of res::kChooserPages. Colours run 1 to 8
    // and themes 1 to 4. Textures 1 to 8 go through the format, while "item.texture.99" becomes
    // kChooserNoTexture. Any other name returns an empty string.
    const std::string_view pages[] = {"radiobtn.color", "radiobtn.texture", "radiobtn.theme"};
    for (std::size_t i = 0; i < std::size(pages); ++i)
        if (item == pages[i])
            return res::kChooserPages[i];
    if (const int n = SwatchNumber(item, "item.color."); n >= 1 && n <= 8)
        return res::kChooserColours[n - 1];
    if (const int n = SwatchNumber(item, "item.texture."); n >= 1 && n <= 9)
        return n == 9 ? res::kChooserNoTexture : platform::Format(res::kChooserTextureFormat, n);
    if (const int n = SwatchNumber(item, "item.theme."); n >= 1 && n <= 4)
        return res::kChooserThemes[n - 1];
    return {};
}
