// Draws the skin artwork and writes the three skin packages:
//   lalora_skinpack <Themes folder>
#include "Artwork.h"
#include "PackageWriter.h"

#include "external/skin/SkinDLL.h"
#include "external/skin/SkinLooks.h"
#include "platform/Gbk.h"
#include "res/Strings.h"

#include <QGuiApplication>
#include <QJsonArray>

#include <cstdio>
#include <string>

namespace {

using art::Look;

// Builds a JSON array of integers in the given order. The margin, padding and rectangle quadruples
// below all come from it; for example, Array({10, 112, 10, 34}) gives [10, 112, 10, 34], and an
// empty list gives an empty array.
QJsonArray Array(std::initializer_list<int> v) {
    QJsonArray a;
    for (int x : v)
        a.append(x);
    return a;
}

// Images for each look, named "<prefix>.<look>".
template <typename Draw>
QJsonObject Looks(PackageWriter& pack, const QString& prefix, Draw draw) {
    // Walks art::kLooks in order and draws each look with draw. Each image is stored under the
    // prefix plus that look's LookName. The same LookName becomes the key that maps to the name
    // AddImage returns, so an element's back object and its stored images always line up, with one
    // key and one image per look.
    QJsonObject looks;
    for (Look look : art::kLooks)
        looks.insert(art::LookName(look),
                     pack.AddImage(prefix + "." + art::LookName(look), draw(look)));
    return looks;
}

// The style is always shown. checkedColor and outline are added only when their pointers are
// non-null, so Text("#8A4B16", 13, true) yields exactly four keys.
QJsonObject Text(const char* colour, int size, bool bold, const char* checked = nullptr,
                 const char* outline = nullptr) {
    QJsonObject t{{"show", true}, {"color", colour}, {"size", size}, {"bold", bold}};
    if (checked)
        t.insert("checkedColor", checked);
    if (outline)
        t.insert("outline", outline);
    return t;
}

// One category button: the element name the skin looks up, the art::Picture name for its icon, and
// the candy colour that both its tile and its caption outline derive from.
struct Category {
    const char* element;
    const char* picture;
    QColor colour;
};

// Main window: frame, category buttons, frame buttons, tabs, trees, link text.
bool WriteMainPackage(const std::filesystem::path& folder, const QByteArray& password) {
    // Every image and element of this package goes into this one writer. The function returns only
    // the result of the Write call at its end.
    PackageWriter pack;
    pack.AddElement("mainframe11",
                    {{"kind", "frame"},
                     {"back", pack.AddImage("frame.back", art::FrameBack())},
                     {"margins", Array({10, 112, 10, 34})},
                     {"strip", pack.AddImage("frame.strip", art::FrameStrip())},
                     {"stripMargins", Array({12, 12, 12, 4})},
                     {"stripHeight", 30},
                     {"garland", pack.AddImage("frame.garland", art::Garland())},
                     {"logo", pack.AddImage("frame.sun", art::Sun())},
                     {"logoRect", Array({5, 2, 26, 26})},
                     {"body", Array({2, 30, 2, 2})},
                     {"caption", QJsonObject{{"x", 30},
                                             {"size", 16},
                                             {"bold", true},
                                             {"color", "#5A3312"},
                                             {"outline", "#FFE9A8"}}},
                     // The plain labels on the frame: the status line.
                     {"text", QJsonObject{{"color", "#5A3312"}, {"on", "#F6F8E2"}}}});

    // Seven category buttons, each with its own colour. The picture names must be among those
    // art::Picture draws.
    const Category categories[] = {
        {"tool.bb", "house", QColor(0xFF, 0x78, 0x5A)},
        {"tool.eg", "note", QColor(0xFF, 0x7E, 0xB8)},
        {"tool.gs", "book", QColor(0x4C, 0xC3, 0x6B)},
        {"tool.zs", "bulb", QColor(0x4F, 0xB4, 0xF0)},
        {"tool.yx", "ball", QColor(0xA0, 0x7C, 0xF4)},
        {"tool.dh", "tv", QColor(0x2E, 0xC4, 0xB6)},
        {"tool.mm", "balloons", QColor(0xFF, 0xA2, 0x1C)},
    };
    // For each category, the picture is stored once as "<element>.picture" and used only as the
    // normal icon. The tile back is drawn in all four looks, each with the caption band.
    for (const Category& c : categories) {
        const QString name = c.element;
        const QString icon = pack.AddImage(name + ".picture", art::Picture(c.picture));
        // QColor::darker(170) divides the colour's value by 1.7 and keeps its hue. The 0xFF value
        // of these colours therefore drops to about 0x96, which gives a deeper outline of the same
        // hue as the tile.
        const QColor outline = c.colour.darker(170);
        pack.AddElement(
            name,
            {{"kind", "button"},
             {"back", Looks(pack, name, [&](Look l) { return art::Tile(c.colour, l, true); })},
             {"margins", Array({16, 16, 16, 16})},
             {"icon", QJsonObject{{"normal", icon}}},
             {"iconPadding", Array({8, 6, 8, 2})},
             {"text", [&] {
                  // White caption, staying white when checked, with the darkened outline.
                  // outline.name() gives "#rrggbb" as a QString, and it is converted to Latin-1
                  // because Text takes C strings; the temporary buffer lasts until the Text call
                  // returns. band and raise are added only for these buttons.
                  QJsonObject t =
                      Text("#FFFFFF", 14, true, "#FFFFFF", outline.name().toLatin1().constData());
                  t.insert("band", 20);
                  t.insert("raise", 3);
                  return t;
              }()}});
    }

    // Each frame button pairs its element name with a glyph name. The glyph name picks the drawn
    // glyph, and it alone decides which back the button gets.
    const std::pair<const char*, const char*> frameButtons[] = {
        {"button.system.close", "close"},     {"button.system.max", "max"},
        {"button.system.restore", "restore"}, {"button.system.min", "min"},
        {"button.system.menu", "menu"},       {"button.system.feed", "feed"}};
    // The plain and the danger back sets are each drawn and stored once, under "system.*" and
    // "system.close.*". The loop below shares them among all six frame buttons.
    const QJsonObject plainBack =
        Looks(pack, "system", [](Look l) { return art::SystemBack(l, false); });
    const QJsonObject closeBack =
        Looks(pack, "system.close", [](Look l) { return art::SystemBack(l, true); });
    // Only the glyph "close" takes the danger back. Each glyph image is stored as "glyph.<name>".
    for (const auto& [element, glyph] : frameButtons)
        pack.AddElement(
            element,
            {{"kind", "button"},
             {"back", QString(glyph) == "close" ? closeBack : plainBack},
             {"margins", Array({8, 8, 8, 8})},
             {"icon",
              QJsonObject{{"normal", pack.AddImage(QString("glyph.") + glyph, art::Glyph(glyph))}}},
             // One-colour glyphs, kept readable on the strip they stand on.
             {"iconInk", art::kInk.name()},
             {"on", "#FFA836"},
             {"iconPadding", Array({4, 2, 4, 2})}});

    // The white pill is drawn once in all four looks under "pill.*" and serves as the back of the
    // skin button.
    const QColor pillBorder(0xFF, 0x9A, 0x3C);
    const QJsonObject pill =
        Looks(pack, "pill", [&](Look l) { return art::Pill(Qt::white, pillBorder, l); });
    pack.AddElement(
        "item.btn.skin",
        {{"kind", "button"},
         {"back", pill},
         {"margins", Array({9, 9, 9, 9})},
         {"icon", QJsonObject{{"normal", pack.AddImage("glyph.palette", art::Glyph("palette"))}}},
         {"iconPadding", Array({3, 2, 3, 2})}});
    // Same pill shape as the skin button, but cream with a darker orange border and stored under
    // "navtext.*". It carries a text style instead of an icon.
    pack.AddElement("item.bb.btn.NavText", {{"kind", "button"},
                                            {"back", Looks(pack, "navtext",
                                                           [](Look l) {
                                                               return art::Pill(
                                                                   QColor(0xFF, 0xF3, 0xD6),
                                                                   QColor(0xFF, 0xB3, 0x47), l);
                                                           })},
                                            {"margins", Array({9, 9, 9, 9})},
                                            {"text", Text("#8A4B16", 13, true)}});
    // art::TabBack already has the Look-to-image signature Looks expects, so it is passed
    // directly. The checked colour marks the selected tab's caption.
    pack.AddElement("radio.tab", {{"kind", "button"},
                                  {"back", Looks(pack, "tab", art::TabBack)},
                                  {"margins", Array({12, 12, 12, 4})},
                                  {"text", Text("#8A4B16", 13, true, "#C45200")}});

    // A single rounded box with the default size 48 and radius 10 stands behind the video list,
    // stretched with margins 12 on each side. The scroll bar is described only by colours and a
    // width of 14.
    pack.AddElement(
        "tree.videolist",
        {{"kind", "tree"},
         {"back", pack.AddImage("tree.back", art::RoundedBox(QColor(0xFF, 0xFD, 0xF6),
                                                             QColor(0xFF, 0xC4, 0x7A)))},
         {"margins", Array({12, 12, 12, 12})},
         {"scrollBar", QJsonObject{{"groove", "#FFF6E6"},
                                   {"handle", "#FFB869"},
                                   {"hover", "#FF9A3C"},
                                   {"border", "#F0A250"},
                                   {"width", 14}}}});
    // Rows take three two-colour backs, passed top then bottom: group rows, hover and selection.
    // Selected rows get the deepest orange, with near-black text and marker so they stay readable
    // on it.
    pack.AddElement(
        "drawitem.item",
        {{"kind", "drawitem"},
         {"back",
          QJsonObject{
              {"group", pack.AddImage("row.group", art::RowBack(QColor(0xFF, 0xF6, 0xDC),
                                                                QColor(0xFF, 0xEC, 0xC0)))},
              {"hover", pack.AddImage("row.hover", art::RowBack(QColor(0xFF, 0xF2, 0xB8),
                                                                QColor(0xFF, 0xE2, 0x8A)))},
              {"selected", pack.AddImage("row.selected", art::RowBack(QColor(0xFF, 0xB0, 0x4A),
                                                                      QColor(0xFF, 0x84, 0x1C)))}}},
         {"margins", Array({11, 8, 11, 8})},
         {"height", 28},
         {"textIndent", 10},
         {"marker", "#E07000"},
         {"markerSelected", "#4A2608"},
         {"text", QJsonObject{{"color", "#5A3312"}, {"selectedColor", "#4A2608"}, {"size", 13}}},
         {"groupText",
          QJsonObject{
              {"color", "#B84A08"}, {"selectedColor", "#4A2608"}, {"size", 14}, {"bold", true}}}});
    // The link text stands on the foot of the main frame.
    pack.AddElement("item.text.link", {{"kind", "text"},
                                       {"text", QJsonObject{{"color", "#1A62C4"},
                                                            {"hoverColor", "#C23E0A"},
                                                            {"on", "#F6F8E2"},
                                                            {"size", 12},
                                                            {"underlineOnHover", true}}}});
    // A false result here makes main skip the remaining packages and exit with 1.
    return pack.Write(folder, password);
}

// One player control: its element name, the art::Picture name of its glyph, and its tile colour.
struct PlayerButton {
    const char* element;
    const char* glyph;
    QColor colour;
};

// Player panel, web panels, dialogs and menus.
bool WritePanelsPackage(const std::filesystem::path& folder, const QByteArray& password) {
    // The panels package reuses none of the main package's images. Every back it needs is drawn
    // and stored again in this writer.
    PackageWriter pack;
    pack.AddElement("winChild",
                    {{"kind", "window"},
                     {"back", pack.AddImage("panel.back",
                                            art::RoundedBox(Qt::white, QColor(0xFF, 0xC4, 0x7A)))},
                     {"margins", Array({12, 12, 12, 12})}});
    // The dialog back is stored once and shared by both windows below, with margins 0, 40, 0, 8.
    const QString dialog = pack.AddImage("dialog.back", art::DialogBack());
    for (const char* element : {"winTip", "window.auto"})
        pack.AddElement(element,
                        {{"kind", "window"}, {"back", dialog}, {"margins", Array({0, 40, 0, 8})}});
    // Five player buttons. The glyph names are the player pictures art::Picture draws.
    const PlayerButton buttons[] = {
        {"item.bb.btn.Open", "heart", QColor(0xFF, 0xC9, 0xDA)},
        {"item.bb.btn.Play", "play", QColor(0x3C, 0xC3, 0x6A)},
        {"item.bb.btn.Pause", "pause", QColor(0xFF, 0xB0, 0x20)},
        {"item.bb.btn.Stop", "stop", QColor(0xFF, 0x6B, 0x5B)},
        {"item.bb.btn.Full", "full", QColor(0x3F, 0xA2, 0xFF)},
    };
    // Unlike the category tiles, these tiles leave Tile's captionBand at its default, false. The
    // glyph is stored as "<element>.glyph" and used only as the normal icon.
    for (const PlayerButton& b : buttons) {
        const QString name = b.element;
        pack.AddElement(
            name, {{"kind", "button"},
                   {"back", Looks(pack, name, [&](Look l) { return art::Tile(b.colour, l); })},
                   {"margins", Array({16, 16, 16, 16})},
                   {"icon",
                    QJsonObject{{"normal", pack.AddImage(name + ".glyph", art::Picture(b.glyph))}}},
                   {"iconPadding", Array({6, 5, 6, 7})}});
    }
    // The menu is described by colours alone, so this element adds no images.
    pack.AddElement("menu", {{"kind", "menu"},
                             {"background", "#FFF8E8"},
                             {"color", "#5A3312"},
                             {"selection", "#FF9A3C"},
                             {"selectedColor", "#3A1E08"},
                             {"separator", "#FFD9A8"}});
    return pack.Write(folder, password);
}

// One chooser preset, a hue and saturation pair. Brightness is passed as 0 wherever a preset is
// applied below.
struct Preset {
    int hue, saturation;
};
// The chooser's presets 11 … 88, as its items apply them.
constexpr Preset kPresets[] = {{10, -30},   {0, 0},      {108, -35},  {136, 0},
                               {-180, -25}, {-150, -25}, {-100, -49}, {23, -100}};

// Every item has a name and a rect in x, y, width, height order. A group is added only when
// non-empty. An image also makes the item clickable with fixed colours. Tabs and page groups pass
// no image, so the tab loop sets clickable itself.
QJsonObject Item(const QString& name, const QString& group, QRect r, const QString& image = {}) {
    QJsonObject item{{"name", name}, {"rect", Array({r.x(), r.y(), r.width(), r.height()})}};
    if (!group.isEmpty())
        item.insert("group", group);
    if (!image.isEmpty()) {
        item.insert("image", image);
        item.insert("clickable", true);
        item.insert("fixedColours", true);  // swatches show what they choose
    }
    return item;
}

// The skin chooser, its sliders and the background textures.
bool WriteChooserPackage(const std::filesystem::path& folder, const QByteArray& password) {
    // items collects every chooser item in the order they are appended. This array becomes the
    // panel's item list.
    PackageWriter pack;
    QJsonArray items;
    const std::pair<const char*, QString> pages[] = {{"color", QStringLiteral("颜色")},
                                                     {"texture", QStringLiteral("纹理")},
                                                     {"theme", QStringLiteral("主题")}};
    // Three pages. Each has a 42 × 24 tab at x = 4 + 44·i (4, 48, 92) and a 138 × 167 page group
    // at y 30. Only the first page's group is visible, and only its tab shows the checked image,
    // so the chooser opens on the colour page.
    for (int i = 0; i < 3; ++i) {
        const QString page = pages[i].first;
        const bool first = i == 0;
        QJsonObject tab = Item("radiobtn." + page, {}, QRect(4 + i * 44, 4, 42, 24));
        tab.insert("clickable", true);
        tab.insert(
            "subs",
            QJsonArray{
                QJsonObject{{"name", "item.uncheck"},
                            {"visible", !first},
                            {"image", pack.AddImage("tab." + page + ".uncheck",
                                                    art::ChooserTab(pages[i].second, false))}},
                QJsonObject{{"name", "item.check"},
                            {"visible", first},
                            {"image", pack.AddImage("tab." + page + ".check",
                                                    art::ChooserTab(pages[i].second, true))}}});
        items.append(tab);
        QJsonObject group = Item("drawitem." + page, {}, QRect(0, 30, 138, 167));
        group.insert("visible", first);
        items.append(group);
    }
    // Eight colour swatches named 11, 22 … 88 in a 4 × 2 grid of 28 × 24 cells, stepping 32 across
    // and 28 down. For i = 5 the name is 66 at column 1, row 1, which gives x 38 and y 62. Each
    // colour is kSunny shifted by the preset of the same index.
    for (int i = 0; i < 8; ++i) {
        const QString n = QString::number((i + 1) * 11);
        const QColor colour =
            ShiftColour(art::kSunny, {kPresets[i].hue, kPresets[i].saturation, 0});
        items.append(Item("item.color." + n, "drawitem.color",
                          QRect(6 + (i % 4) * 32, 34 + (i / 4) * 28, 28, 24),
                          pack.AddImage("swatch.color." + n, art::ColourSwatch(colour))));
    }
    // Nine texture cells in a 3 × 3 grid of 40 × 34. The first eight add a texture element and
    // show a preview; the ninth, named 99, keeps the none swatch and has no texture element.
    for (int i = 0; i < 9; ++i) {
        const QString n = QString::number((i + 1) * 11);
        const QRect r(6 + (i % 3) * 43, 36 + (i / 3) * 38, 40, 34);
        QImage swatch = art::NoneSwatch();
        if (i < 8) {
            // The texture element stores the unshifted tile. Only the swatch preview gets preset
            // i's shift, the same one the colour swatch with this number uses.
            const QImage tile = art::Texture(i + 1);
            pack.AddElement("skin.texture" + n,
                            {{"kind", "texture"}, {"image", pack.AddImage("texture" + n, tile)}});
            swatch =
                art::TextureSwatch(ShiftImage(tile, {kPresets[i].hue, kPresets[i].saturation, 0}));
        }
        items.append(Item("item.texture." + n, "drawitem.texture", r,
                          pack.AddImage("swatch.texture." + n, swatch)));
    }
    // Four theme swatches of 62 × 50 in a 2 × 2 grid. Each colour is paired by index with the
    // caption in themeNames.
    const QColor themes[] = {QColor(0xFF, 0x9A, 0x3C), QColor(0xFF, 0x7E, 0xB8),
                             QColor(0x4C, 0xC3, 0x6B), QColor(0x4F, 0xB4, 0xF0)};
    const QString themeNames[] = {QStringLiteral("阳光"), QStringLiteral("花朵"),
                                  QStringLiteral("森林"), QStringLiteral("海洋")};
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number((i + 1) * 11);
        items.append(Item(
            "item.theme." + n, "drawitem.theme", QRect(6 + (i % 2) * 64, 36 + (i / 2) * 56, 62, 50),
            pack.AddImage("swatch.theme." + n, art::ThemeSwatch(themes[i], themeNames[i]))));
    }
    // The colour page's sliders, one row each under the swatches: a caption
    // drawn here, the slider control placed beside it by the chooser.
    const std::pair<const char*, QString> sliderRows[] = {
        {"slider.hue", platform::GbkToQString(res::kNameHue)},
        {"slider.sat", platform::GbkToQString(res::kNameSaturation)},
        {"slider.bri", platform::GbkToQString(res::kNameBrightness)},
        {"slider.tran", platform::GbkToQString(res::kNameTransparency)}};
    // controls maps each slider name to the x, y, width, height rect where the chooser places that
    // slider.
    QJsonObject controls;
    // Rows start at y 98 and step 24: 98, 122, 146, 170. The last row ends at 188, inside the page
    // group that reaches 197. Each caption spans x 4 to 36, and its slider starts at x 36 with
    // width 96 and the same height 18.
    for (int i = 0; i < 4; ++i) {
        const int y = 98 + i * 24;
        QJsonObject caption =
            Item(QString("caption.") + sliderRows[i].first, "drawitem.color", QRect(4, y, 32, 18));
        caption.insert("label", sliderRows[i].second);
        caption.insert("text", QJsonObject{{"color", "#8A4B16"}, {"size", 12}, {"bold", true}});
        items.append(caption);
        controls.insert(sliderRows[i].first, Array({36, y, 96, 18}));
    }
    // The chooser panel carries all the items and slider rects gathered above.
    pack.AddElement("changeskin",
                    {{"kind", "panel"},
                     {"back", pack.AddImage("chooser.back",
                                            art::RoundedBox(Qt::white, QColor(0xFF, 0xA8, 0x4A)))},
                     {"margins", Array({12, 12, 12, 12})},
                     {"items", items},
                     {"controls", controls}});

    // One thumb set, stored once under "slider.thumb.*", is shared by all four sliders.
    const QJsonObject thumb = Looks(pack, "slider.thumb", art::SliderThumb);
    const std::pair<const char*, art::Groove> sliders[] = {
        {"slider.hue", art::Groove::Hue},
        {"slider.sat", art::Groove::Saturation},
        {"slider.bri", art::Groove::Brightness},
        {"slider.tran", art::Groove::Transparency}};
    // The slider elements use the same names as the keys in controls, and each gets its own groove
    // image.
    for (const auto& [element, groove] : sliders)
        pack.AddElement(
            element,
            {{"kind", "slider"},
             {"groove", pack.AddImage(QString(element) + ".groove", art::SliderGroove(groove))},
             {"margins", Array({5, 5, 5, 5})},
             {"thumb", thumb},
             {"thumbSize", 16},
             {"grooveHeight", 8},
             {"fixedColours", true}});
    // The result of Write becomes the last link of main's chain.
    return pack.Write(folder, password);
}

}  // namespace

// Exactly one argument is required; anything else prints the usage line and exits with 2.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <Themes folder>\n", argv[0]);
        return 2;
    }
    // QGuiApplication is created before any drawing, since Qt needs it to render text with fonts
    // into the images.
    QGuiApplication app(argc, argv);
    const std::filesystem::path themes = argv[1];
    // All three packages are written with the same password.
    const QByteArray password = kSkinPackagePassword;
    // Each package goes into its own subfolder of the given folder. Because of the && chain,
    // writing stops at the first package that fails, and the later ones are not attempted.
    const bool ok = WriteMainPackage(themes / "Vantri", password) &&
                    WritePanelsPackage(themes / "VantriBB", password) &&
                    WriteChooserPackage(themes / "changeskin", password);
    if (!ok)
        std::fprintf(stderr, "cannot write the skin packages into %s\n", argv[1]);
    // 0 means all three packages were written, 1 that one failed, and 2 is the usage error above.
    return ok ? 0 : 1;
}
