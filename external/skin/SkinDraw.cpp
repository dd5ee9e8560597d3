/*
 * Paints skinned buttons, sliders, text, windows, panels, tree rows and scroll bars from a
 * SkinElement's JSON props and images. When an element or image is missing, it falls back to
 * built-in colours and line glyphs. Every colour and pixmap passes through the Context's looks,
 * which applies the colour shift. To keep text readable, ColourUnder samples the package image at
 * the point where text or a glyph will sit, and that colour goes to TextColour as the background.
 * Per-widget sub-item values and visibility come from SkinState, and named textures come from the
 * Context's library.
 */
#include "SkinDraw.h"

#include "external/skin/SkinState.h"
#include "platform/Gbk.h"

#include <qdrawutil.h>
#include <QAbstractButton>
#include <QJsonArray>
#include <QPainterPath>
#include <QPolygonF>
#include <QSlider>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace skindraw {
namespace {

// Built-in colours for drawing without a package.
const QColor kFallbackButton(0xFF, 0xA9, 0x3A);
const QColor kFallbackWindow(0xFF, 0xF6, 0xE0);
const QColor kFallbackStrip(0xFF, 0x8C, 0x2E);
const QColor kFallbackText(0x5A, 0x33, 0x12);
const QColor kFallbackLink(0x1E, 0x6F, 0xD9);

// A key that is missing or does not parse as a colour name yields the fallback.
QColor ColourOf(const QJsonObject& o, const char* key, const QColor& fallback) {
    const QColor c(o.value(key).toString());
    return c.isValid() ? c : fallback;
}

// Only an array of exactly four numbers counts, read as left, top, right, bottom. Anything else
// gives null margins, which DrawStretched treats as a plain stretch.
QMargins MarginsOf(const QJsonObject& o, const char* key) {
    const QJsonArray a = o.value(key).toArray();
    return a.size() == 4 ? QMargins(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt())
                         : QMargins();
}

// When true, the element's images and text colours are passed to looks with the fixed flag set.
bool Fixed(const QJsonObject& o) {
    return o.value("fixedColours").toBool();
}

// One coordinate of a stretched image: the margins keep their size, the middle
// stretches.
int SourceCoordinate(int at, int size, int before, int after, int imageSize) {
    // With margins that leave no middle, the image is scaled uniformly. Example: size 100, margins
    // 10 and 10, image 40. Position 5 maps to 5, position 95 maps to 40 - 5 = 35, and position 50
    // maps to 10 + 40 * 20 / 80 = 20.
    if (before + after <= 0 || before + after >= size)
        return size > 0 ? at * imageSize / size : 0;
    if (at < before)
        return at;
    if (at >= size - after)
        return imageSize - (size - at);
    const int middle = size - before - after, imageMiddle = imageSize - before - after;
    return before + (at - before) * imageMiddle / middle;
}

// The package colour `image` shows at `at` when stretched over `size` (as
// DrawStretched does), laid over `behind` where the image is see-through.
QColor ColourUnder(const QImage& image, const QMargins& margins, QSize size, QPoint at,
                   const QColor& behind) {
    if (image.isNull() || size.isEmpty())
        return behind;
    // Clamping keeps rounding at the edges inside the image.
    const int x = std::clamp(
        SourceCoordinate(at.x(), size.width(), margins.left(), margins.right(), image.width()), 0,
        image.width() - 1);
    const int y = std::clamp(
        SourceCoordinate(at.y(), size.height(), margins.top(), margins.bottom(), image.height()), 0,
        image.height() - 1);
    const QColor over = image.pixelColor(x, y).toRgb();
    // The sampled pixel is alpha-blended over `behind` and the result is opaque. For example, a
    // red channel of 1 at alpha 0.25 over 0 gives 0.25.
    const float a = over.alphaF();
    const QColor under = behind.toRgb();
    return QColor::fromRgbF(over.redF() * a + under.redF() * (1 - a),
                            over.greenF() * a + under.greenF() * (1 - a),
                            over.blueF() * a + under.blueF() * (1 - a));
}

// Stretches the image over `target`; with margins as a nine-part border image.
void DrawStretched(QPainter& p, const QRect& target, const QPixmap& pixmap,
                   const QMargins& margins) {
    if (pixmap.isNull() || target.isEmpty())
        return;
    // Null margins stretch the whole pixmap. Otherwise the corners keep their size and the edges
    // and centre stretch.
    if (margins.isNull())
        p.drawPixmap(target, pixmap);
    else
        qDrawBorderPixmap(&p, target, margins, pixmap);
}

void DrawContained(QPainter& p, const QRect& area, const QPixmap& pixmap) {
    if (pixmap.isNull() || area.isEmpty())
        return;
    // The pixmap fills the area while keeping its aspect ratio, then is centred. Example: a 40x20
    // pixmap in a 30x30 area becomes 30x15, placed 7 pixels down.
    QSize size = pixmap.size().scaled(area.size(), Qt::KeepAspectRatio);
    const QRect target(area.x() + (area.width() - size.width()) / 2,
                       area.y() + (area.height() - size.height()) / 2, size.width(), size.height());
    p.drawPixmap(target, pixmap);
}

// The image's shape in one colour.
QImage Inked(const QImage& image, const QColor& ink) {
    // SourceIn keeps each pixel's alpha and replaces its colour with the ink, so only the shape
    // survives.
    QImage inked = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&inked);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(inked.rect(), ink);
    return inked;
}

QFont FontOf(const QJsonObject& text, const QFont& base) {
    // The family list keeps the widget's own family as a second choice. The size is in pixels, 12
    // by default, and bold is off unless set.
    QFont font(base);
    font.setFamilies({text.value("family").toString("WenQuanYi Zen Hei"), base.family()});
    font.setPixelSize(text.value("size").toInt(12));
    font.setBold(text.value("bold").toBool());
    return font;
}

// Text with an optional soft outline so it stays readable on busy artwork.
void DrawLabel(QPainter& p, const QRect& area, int flags, const QString& text, const QColor& colour,
               const QColor& outline) {
    // The outline is the text drawn shifted one pixel each way plus one diagonal, and the core
    // text is then drawn on top.
    if (outline.isValid()) {
        p.setPen(outline);
        for (const QPoint d :
             {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1), QPoint(1, 1)})
            p.drawText(area.translated(d), flags, text);
    }
    p.setPen(colour);
    p.drawText(area, flags, text);
}

// `background`: the package colour the text stands on (invalid: unknown). The
// text keeps its contrast to it whatever the colour shift; an outline keeps
// its contrast to the text.
void DrawTextProps(QPainter& p, const QRect& area, int flags, const QString& text,
                   const QJsonObject& props, const QColor& colour, const QColor& background,
                   const QFont& base, Context& c) {
    p.setFont(FontOf(props, base));
    const bool fixed = Fixed(props);
    const QColor core = c.looks.TextColour(colour, background, fixed);
    QColor outline(props.value("outline").toString());
    // The outline is first shifted like any text colour, with no background known, then made
    // readable against the core text rather than the backdrop.
    if (outline.isValid())
        outline = ReadableOn(c.looks.TextColour(outline, QColor(), fixed), core);
    DrawLabel(p, area, flags, text, core, outline);
}

// The checks run in priority order, so a checked button under the mouse reports "checked" and a
// disabled one always reports "disabled".
QString StateOf(const QAbstractButton& b) {
    if (!b.isEnabled())
        return "disabled";
    if (b.isDown())
        return "pressed";
    if (b.isChecked())
        return "checked";
    if (b.underMouse())
        return "hover";
    return "normal";
}

// Missing images fall back in steps: "pressed" falls back to "hover" and then "normal", and every
// other state falls back straight to "normal".
QImage StateImage(const SkinElement& e, const QJsonObject& looks, const QString& state) {
    QImage image = e.Image(looks, state);
    if (image.isNull() && state == "disabled")
        image = e.Image(looks, "normal");
    if (image.isNull() && state != "normal")
        image = e.Image(looks, state == "pressed" ? "hover" : "normal");
    return image.isNull() ? e.Image(looks, "normal") : image;
}

// What a button without text does, drawn in plain lines when no package
// supplies its picture: the window buttons, the feedback and the skin button,
// and the player's favourite, play, pause, stop and full-screen buttons.
void DrawFallbackGlyph(QPainter& p, const QRectF& area, const std::string& element,
                       const QColor& colour) {
    // The glyph occupies a centred square at 56% of the shorter side, drawn with a pen of side/7
    // but never thinner than 1.5. For example, a 30x24 area gives a side of about 13.4 and a pen
    // of about 1.9. Areas under about 7 pixels draw nothing, and so does an element name that
    // matches no branch.
    const qreal side = std::min(area.width(), area.height()) * 0.56;
    if (side < 4)
        return;
    const QRectF g(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
    // Saving and restoring keeps the pen and brush set here from leaking to the caller's later
    // drawing.
    p.save();
    p.setPen(
        QPen(colour, std::max<qreal>(1.5, side / 7), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (element == "button.system.close") {  // a cross
        p.drawLine(g.topLeft(), g.bottomRight());
        p.drawLine(g.topRight(), g.bottomLeft());
    } else if (element == "button.system.max") {  // a window with its title bar
        p.drawRect(g);
        p.drawLine(g.topLeft() + QPointF(0, side / 5), g.topRight() + QPointF(0, side / 5));
    } else if (element == "button.system.restore") {  // two windows, one behind the other
        // The front window sits at the lower left; the polyline draws only the part of the back
        // window that shows above and to the right of it.
        const QRectF front = g.adjusted(0, side * 0.3, -side * 0.3, 0);
        p.drawRect(front);
        p.drawPolyline(QPolygonF{QPointF(g.left() + side * 0.3, front.top()),
                                 QPointF(g.left() + side * 0.3, g.top()), g.topRight(),
                                 QPointF(g.right(), front.bottom() - side * 0.3),
                                 QPointF(front.right(), front.bottom() - side * 0.3)});
    } else if (element == "button.system.min") {  // a bar at the bottom
        p.drawLine(QPointF(g.left(), g.bottom()), QPointF(g.right(), g.bottom()));
    } else if (element == "button.system.menu") {  // three lines
        for (int i = 0; i < 3; ++i) {
            const qreal y = g.top() + side * (0.15 + 0.35 * i);
            p.drawLine(QPointF(g.left(), y), QPointF(g.right(), y));
        }
    } else if (element == "button.system.feed") {  // a letter
        const QRectF letter = g.adjusted(0, side * 0.15, 0, -side * 0.15);
        p.drawRect(letter);
        p.drawPolyline(QPolygonF{letter.topLeft(),
                                 QPointF(letter.center().x(), letter.center().y()),
                                 letter.topRight()});
    } else if (element == "item.bb.btn.Open") {  // a heart: keep as a favourite
        QPainterPath heart;
        const QPointF c = g.center();
        // The two curves start at the bottom point and meet at the dip, 28% of the side below the
        // top.
        heart.moveTo(c.x(), g.bottom());
        heart.cubicTo(g.left() - side * 0.1, c.y() + side * 0.05, g.left() + side * 0.05,
                      g.top() - side * 0.1, c.x(), g.top() + side * 0.28);
        heart.cubicTo(g.right() - side * 0.05, g.top() - side * 0.1, g.right() + side * 0.1,
                      c.y() + side * 0.05, c.x(), g.bottom());
        p.setBrush(colour);
        p.drawPath(heart);
    } else if (element == "item.bb.btn.Play") {  // a triangle pointing on
        p.setBrush(colour);
        p.drawPolygon(QPolygonF{QPointF(g.left() + side * 0.12, g.top()),
                                QPointF(g.right(), g.center().y()),
                                QPointF(g.left() + side * 0.12, g.bottom())});
    } else if (element == "item.bb.btn.Pause") {  // two bars
        p.setBrush(colour);
        for (const qreal x : {g.left() + side * 0.1, g.left() + side * 0.6})
            p.drawRect(QRectF(x, g.top(), side * 0.3, side));
    } else if (element == "item.bb.btn.Stop") {  // a square
        p.setBrush(colour);
        p.drawRect(g.adjusted(side * 0.08, side * 0.08, -side * 0.08, -side * 0.08));
    } else if (element == "item.bb.btn.Full") {  // four corners pointing out
        const qreal arm = side * 0.36;
        for (const QPointF corner : {g.topLeft(), g.topRight(), g.bottomRight(), g.bottomLeft()}) {
            // The arms point from each corner toward the centre, one across and one down or up.
            const qreal dx = corner.x() < g.center().x() ? arm : -arm;
            const qreal dy = corner.y() < g.center().y() ? arm : -arm;
            p.drawPolyline(QPolygonF{corner + QPointF(dx, 0), corner, corner + QPointF(0, dy)});
        }
    } else if (element == "item.btn.skin") {  // a paint palette
        p.drawEllipse(g);
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        const qreal dot = side / 10;
        for (const QPointF d :
             {QPointF(-0.2, -0.1), QPointF(0.05, -0.25), QPointF(0.22, 0.0), QPointF(-0.1, 0.2)})
            p.drawEllipse(g.center() + d * side, dot, dot);
    }
    p.restore();
}

// Without a package, the button is a rounded box tinted by state, with a white border when
// checked. A button without text gets the glyph for the element SkinState has bound to it, and a
// widget with no bound element gets no glyph.
void FallbackButton(QPainter& p, QAbstractButton& b, Context& c, const QString& state) {
    QColor fill = kFallbackButton;
    if (state == "hover")
        fill = fill.lighter(115);
    else if (state == "pressed")
        fill = fill.darker(125);
    else if (state == "checked")
        fill = QColor(0xFF, 0x6F, 0x3C);
    const QRectF r = QRectF(b.rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(c.looks.Colour(state == "checked" ? Qt::white : fill.darker(130)), 1.5));
    p.setBrush(c.looks.Colour(fill));
    p.drawRoundedRect(r, 6, 6);
    const QColor ink = c.looks.TextColour(kFallbackText, fill);
    if (b.text().isEmpty()) {
        const std::string element = SkinState::Instance().ElementOf(&b).value_or("");
        DrawFallbackGlyph(p, r, element, ink);
        return;
    }
    p.setFont(b.font());
    p.setPen(ink);
    p.drawText(b.rect(), Qt::AlignCenter | Qt::TextShowMnemonic, b.text());
}

// A value set in SkinState overrides the package's default.
bool SubVisible(const QWidget& w, const std::string& item, bool byDefault) {
    return SkinState::Instance().SubItemVisible(&w, item).value_or(byDefault);
}

// An item is shown only if it and every group above it are visible; a group name that matches no
// item imposes nothing.
bool ItemVisible(const QWidget& w, const SkinElement& e, const SkinPanelItem& item) {
    if (!SubVisible(w, item.name, item.visible))
        return false;
    if (item.group.empty())
        return true;
    for (const auto& group : e.items)
        if (group.name == item.group)
            return ItemVisible(w, e, group);
    return true;
}

}  // namespace

void Button(QPainter& p, QAbstractButton& b, const SkinElement* e, Context& c) {
    const QString state = StateOf(b);
    if (!e) {
        FallbackButton(p, b, c, state);
        return;
    }
    const bool fixed = Fixed(e->props);
    // The back image is chosen by state and drawn first, so the icon and text go over it.
    const QJsonObject back = e->props.value("back").toObject();
    const QImage backLook = StateImage(*e, back, state);
    DrawStretched(p, b.rect(), c.looks.Pixmap(backLook, fixed), MarginsOf(e->props, "margins"));

    const QJsonObject text = e->props.value("text").toObject();
    const bool showText = text.value("show").toBool() && !b.text().isEmpty();
    // The text band is reserved at the bottom only when text is actually shown, and the icon area
    // shrinks by it.
    const int textBand = showText ? text.value("band").toInt(0) : 0;
    QRect iconArea = b.rect().marginsRemoved(MarginsOf(e->props, "iconPadding"));
    iconArea.setBottom(iconArea.bottom() - textBand);
    // Pressed content shifts one pixel down and right.
    const QPoint press = state == "pressed" ? QPoint(1, 1) : QPoint();

    const QJsonObject icons = e->props.value("icon").toObject();
    const QImage icon = StateImage(*e, icons, state);
    const QColor ink(e->props.value("iconInk").toString());
    // An ink colour turns the icon into a one-colour shape. The ink colour is shifted against what
    // the back shows at the icon's centre, or against the element's "on" colour where the back is
    // see-through.
    if (ink.isValid() && !icon.isNull()) {
        // A one-colour glyph: drawn in its ink, kept readable as text is on
        // what lies under it (a see-through back over the element's "on").
        const QColor under =
            ColourUnder(backLook, MarginsOf(e->props, "margins"), b.size(), iconArea.center(),
                        ColourOf(e->props, "on", kFallbackWindow));
        DrawContained(p, iconArea.translated(press),
                      QPixmap::fromImage(Inked(icon, c.looks.TextColour(ink, under, fixed))));
    } else {
        DrawContained(p, iconArea.translated(press), c.looks.Pixmap(icon, fixed));
    }

    if (!showText)
        return;
    QRect textArea = b.rect().translated(press);
    // The text sits in the bottom band, raised by "raise". Example: a 60-pixel-high button with
    // band 16 and raise 2 gets a text area starting at row 41.
    if (textBand > 0)
        textArea.setTop(textArea.bottom() - textBand - text.value("raise").toInt(0));
    // A checked button keeps its checked text colour while being pressed again.
    const bool checked = state == "checked" || (state == "pressed" && b.isChecked());
    const QColor colour =
        ColourOf(text, checked ? "checkedColor" : "color", ColourOf(text, "color", kFallbackText));
    const QColor under = ColourUnder(backLook, MarginsOf(e->props, "margins"), b.size(),
                                     textArea.center(), kFallbackWindow);
    DrawTextProps(p, textArea, Qt::AlignCenter | Qt::TextShowMnemonic, b.text(), text, colour,
                  under, b.font(), c);
}

// The element may be null, in which case the groove and thumb are drawn in fallback colours.
void Slider(QPainter& p, QSlider& s, const SkinElement* e, Context& c) {
    const QJsonObject props = e ? e->props : QJsonObject();
    const bool fixed = Fixed(props);
    const QPixmap thumb = e ? c.looks.Pixmap(StateImage(*e, props.value("thumb").toObject(),
                                                        s.isSliderDown() ? "pressed"
                                                        : s.underMouse() ? "hover"
                                                                         : "normal"),
                                             fixed)
                            : QPixmap();
    // The thumb size defaults to 14 and never exceeds the slider's height.
    const int thumbSize = std::min(s.height(), props.value("thumbSize").toInt(14));
    const int span = std::max(0, s.width() - thumbSize);
    // The value is mapped onto 0..span for the thumb's left edge. Example: range 0-100, value 25,
    // width 114 and thumb 14 give a span of 100 and x = 25.
    const int x = QStyle::sliderPositionFromValue(s.minimum(), s.maximum(), s.value(), span,
                                                  s.invertedAppearance());
    const int grooveHeight = std::min(s.height(), props.value("grooveHeight").toInt(8));
    // The groove starts half a thumb in, so it runs between the thumb's centre positions.
    const QRect groove(thumbSize / 2, (s.height() - grooveHeight) / 2, span, grooveHeight);
    const QRect handle(x, (s.height() - thumbSize) / 2, thumbSize, thumbSize);
    const QPixmap grooveLook = e ? c.looks.Pixmap(e->Image("groove"), fixed) : QPixmap();
    if (grooveLook.isNull()) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.looks.Colour(kFallbackButton.lighter(130)));
        p.drawRoundedRect(groove, grooveHeight / 2.0, grooveHeight / 2.0);
    } else {
        DrawStretched(p, groove, grooveLook, MarginsOf(props, "margins"));
    }
    if (thumb.isNull()) {
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(c.looks.Colour(kFallbackStrip));
        p.drawEllipse(handle.adjusted(1, 1, -1, -1));
    } else {
        p.drawPixmap(handle, thumb);
    }
}

void Text(QPainter& p, QWidget& w, const QString& shownText, Qt::Alignment alignment,
          const SkinElement* e, Context& c) {
    // A text element's colours come from its "text" props. "hoverColor" falls back to "color",
    // which falls back to the built-in link colour.
    const QJsonObject text = e ? e->props.value("text").toObject() : QJsonObject();
    const bool hovered = w.underMouse();
    const QColor colour =
        ColourOf(text, hovered ? "hoverColor" : "color", ColourOf(text, "color", kFallbackLink));
    QFont font = FontOf(text, w.font());
    // Hovered text is underlined unless the element sets underlineOnHover to false.
    font.setUnderline(hovered && text.value("underlineOnHover").toBool(true));
    p.setFont(font);
    const QRect area = w.contentsRect();
    // The text is cut with an ellipsis to fit the width of the contents rect.
    const QString shown = p.fontMetrics().elidedText(shownText, Qt::ElideRight, area.width());
    // What lies under a text window is its parent's; the element names it.
    p.setPen(c.looks.TextColour(colour, ColourOf(text, "on", kFallbackWindow), Fixed(text)));
    p.drawText(area, static_cast<int>(alignment) | Qt::TextSingleLine, shown);
}

void Window(QPainter& p, QWidget& w, const SkinElement* e, Context& c) {
    const QJsonObject props = e ? e->props : QJsonObject();
    const QRect all = w.rect();
    // The back image fills the widget, or the fallback window colour fills it.
    const QPixmap back = e ? c.looks.Pixmap(e->Image("back")) : QPixmap();
    if (back.isNull())
        p.fillRect(all, c.looks.Colour(kFallbackWindow));
    else
        DrawStretched(p, all, back, MarginsOf(props, "margins"));

    const auto& state = SkinState::Instance();
    if (SubVisible(w, "item.texture", true)) {
        // The "item.texture" value names a library element whose image is tiled inside the "body"
        // margins; an unknown or empty name tiles nothing.
        const std::string name = state.SubItemValue(&w, "item.texture").value_or("");
        const SkinElement* texture = name.empty() ? nullptr : c.library.Find(name);
        const QPixmap tile = texture ? c.looks.Pixmap(texture->Image("image")) : QPixmap();
        if (!tile.isNull())
            p.drawTiledPixmap(all.marginsRemoved(MarginsOf(props, "body")), tile);
    }

    // Without an element, a window counts as a frame when SkinState holds an "item.text" value for
    // it.
    const bool isFrame = e ? e->kind == "frame" : state.SubItemValue(&w, "item.text").has_value();
    if (!isFrame)
        return;
    // The strip is 30 pixels high unless "stripHeight" says otherwise. The garland tiles just
    // below the strip, and "logoRect" is x, y, width, height.
    const int stripHeight = props.value("stripHeight").toInt(30);
    const QRect strip(0, 0, all.width(), stripHeight);
    const QPixmap stripLook = e ? c.looks.Pixmap(e->Image("strip")) : QPixmap();
    if (stripLook.isNull())
        p.fillRect(strip, c.looks.Colour(kFallbackStrip));
    else
        DrawStretched(p, strip, stripLook, MarginsOf(props, "stripMargins"));
    if (e) {
        const QPixmap garland = c.looks.Pixmap(e->Image("garland"));
        if (!garland.isNull())
            p.drawTiledPixmap(QRect(0, stripHeight, all.width(), garland.height()), garland);
        const QJsonArray logo = props.value("logoRect").toArray();
        if (logo.size() == 4)
            DrawContained(p,
                          QRect(logo[0].toInt(), logo[1].toInt(), logo[2].toInt(), logo[3].toInt()),
                          c.looks.Pixmap(e->Image("logo")));
    }
    if (!SubVisible(w, "item.text", true))
        return;
    const QJsonObject caption = props.value("caption").toObject();
    // The caption text is stored as GBK and converted for display.
    const QString text = platform::GbkToQString(state.SubItemValue(&w, "item.text").value_or(""));
    const QRect area(caption.value("x").toInt(8), 0, all.width(), stripHeight);
    // The background is sampled 20 pixels into the caption at mid-strip, where the text begins.
    const QColor under =
        e ? ColourUnder(e->Image("strip"), MarginsOf(props, "stripMargins"), strip.size(),
                        QPoint(area.left() + 20, stripHeight / 2), kFallbackStrip)
          : kFallbackStrip;
    DrawTextProps(p, area, Qt::AlignLeft | Qt::AlignVCenter, text, caption,
                  ColourOf(caption, "color", Qt::white), under, w.font(), c);
}

// Draws the window, then each visible item in order. An item's visible "subs" images go down
// first, then the item's own image chosen by the pointer: pressed only while also hovered, with a
// one-pixel shift. A clickable item with no hover image and no subs gets a translucent highlight
// instead.
void Panel(QPainter& p, QWidget& w, const SkinElement& e, Context& c, const PanelPointer& ptr) {
    Window(p, w, &e, c);
    const auto& state = SkinState::Instance();
    for (const auto& item : e.items) {
        if (!ItemVisible(w, e, item))
            continue;
        const bool fixed = Fixed(item.props);
        const QJsonArray subs = item.props.value("subs").toArray();
        for (const QJsonValue& v : subs) {
            const QJsonObject sub = v.toObject();
            const std::string subName = sub.value("name").toString().toStdString();
            if (state.EventSubItemVisible(&w, item.name, subName)
                    .value_or(sub.value("visible").toBool(true)))
                DrawStretched(p, item.rect, c.looks.Pixmap(e.Image(sub, "image"), fixed),
                              QMargins());
        }
        const bool hovered = item.clickable && ptr.hovered == item.name;
        const bool pressed = hovered && ptr.pressed == item.name;
        const QImage look = e.Image(item.props, pressed ? "pressed" : hovered ? "hover" : "image");
        const QImage shown = look.isNull() ? e.Image(item.props, "image") : look;
        DrawStretched(p, item.rect.translated(pressed ? QPoint(1, 1) : QPoint()),
                      c.looks.Pixmap(shown, fixed), QMargins());
        if (hovered && look.isNull() && subs.isEmpty()) {
            p.setPen(QPen(QColor(255, 255, 255, 230), 2));
            p.setBrush(QColor(255, 255, 255, 60));
            p.drawRoundedRect(QRectF(item.rect).adjusted(1, 1, -1, -1), 5, 5);
        }
        const QString label = item.props.value("label").toString();
        if (!label.isEmpty())
            DrawTextProps(p, item.rect, Qt::AlignCenter, label, item.props.value("text").toObject(),
                          ColourOf(item.props.value("text").toObject(), "color", kFallbackText),
                          BackgroundOf(w, &e), w.font(), c);
    }
}

// An explicit "on" colour under "text" wins; otherwise the back image is sampled at the widget's
// centre.
QColor BackgroundOf(const QWidget& w, const SkinElement* e) {
    if (!e)
        return kFallbackWindow;
    const QColor on(e->props.value("text").toObject().value("on").toString());
    if (on.isValid())
        return on;
    return ColourUnder(e->Image("back"), MarginsOf(e->props, "margins"), w.size(),
                       w.rect().center(), kFallbackWindow);
}

// Rows are judged against the back image at the viewport's centre, or against white when there is
// no element.
QColor RowsBackground(const QWidget& viewport, const SkinElement* e) {
    if (!e)
        return Qt::white;
    return ColourUnder(e->Image("back"), MarginsOf(e->props, "margins"), viewport.size(),
                       viewport.rect().center(), Qt::white);
}

QColor WindowTextOf(const QWidget& w, const SkinElement* e, Context& c) {
    const QJsonObject text = e ? e->props.value("text").toObject() : QJsonObject();
    return c.looks.TextColour(ColourOf(text, "color", kFallbackText), BackgroundOf(w, e));
}

QString ScrollBarStyle(const SkinElement* e, Context& c) {
    const QJsonObject bar = e ? e->props.value("scrollBar").toObject() : QJsonObject();
    // Each colour is shifted by looks, then written as a hex name for the style sheet.
    const auto colour = [&](const char* key, const QColor& fallback) {
        return c.looks.Colour(ColourOf(bar, key, fallback)).name();
    };
    const int width = bar.value("width").toInt(14);
    // Lines that step by one row are left out: the wheel, the keys and the
    // groove do that, and the bar stays a plain, wide handle for small hands.
    return QString(
               "QScrollBar:vertical{background:%1;width:%4px;margin:0;border:1px solid %5;"
               "border-radius:%6px;}"
               "QScrollBar::handle:vertical{background:%2;min-height:28px;margin:2px;"
               "border:1px solid %5;border-radius:%7px;}"
               "QScrollBar::handle:vertical:hover,QScrollBar::handle:vertical:pressed{"
               "background:%3;}"
               "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;border:none;"
               "background:none;}"
               "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:none;}")
        .arg(colour("groove", kFallbackWindow), colour("handle", kFallbackButton),
             colour("hover", kFallbackStrip))
        .arg(width)
        .arg(colour("border", kFallbackStrip))
        .arg(width / 2)
        .arg(width / 2 - 2);
}

void TreeBackground(QPainter& p, QWidget& viewport, const SkinElement* e, Context& c) {
    // The viewport gets the element's back image, or white when there is none.
    const QPixmap back = e ? c.looks.Pixmap(e->Image("back")) : QPixmap();
    if (back.isNull())
        p.fillRect(viewport.rect(), c.looks.Colour(Qt::white));
    else
        DrawStretched(p, viewport.rect(), back, MarginsOf(e->props, "margins"));
}

void TreeItem(QPainter& p, const QStyleOptionViewItem& o, const QString& name, const SkinElement* e,
              const QColor& rowsBackground, Context& c) {
    const bool selected = o.state & QStyle::State_Selected;
    const bool hovered = o.state & QStyle::State_MouseOver;
    const bool group = o.state & QStyle::State_Children;
    const QJsonObject props = e ? e->props : QJsonObject();
    const QJsonObject back = props.value("back").toObject();
    // Selection outranks hover. A group row in the normal state uses the "group" image instead.
    const QString state = selected ? "selected" : hovered ? "hover" : "normal";
    const QRect row = o.rect.adjusted(1, 1, -1, -1);
    const QImage lookImage =
        e ? e->Image(back, group && state == "normal" ? "group" : state) : QImage();
    // `under` follows what the text will actually stand on: the row image at its centre, the
    // fallback highlight, or the rows' background.
    QColor under = rowsBackground;
    if (!lookImage.isNull()) {
        DrawStretched(p, row, c.looks.Pixmap(lookImage), MarginsOf(props, "margins"));
        under = ColourUnder(lookImage, MarginsOf(props, "margins"), row.size(),
                            QPoint(row.width() / 2, row.height() / 2), rowsBackground);
    } else if (selected || hovered) {
        under = selected ? kFallbackStrip : kFallbackWindow;
        p.setPen(Qt::NoPen);
        p.setBrush(c.looks.Colour(under));
        p.drawRoundedRect(QRectF(row), 6, 6);
    }

    QRect textArea = row.adjusted(props.value("textIndent").toInt(8), 0, -4, 0);
    const QJsonObject text = props.value(group ? "groupText" : "text").toObject();
    if (group) {
        // Open and closed class nodes: a small triangle before the name.
        const int s = 5;
        const QPointF m(textArea.left() + s, row.center().y() + 0.5);
        QPainterPath tri;
        if (o.state & QStyle::State_Open) {
            tri.moveTo(m + QPointF(-s, -s / 2.0));
            tri.lineTo(m + QPointF(s, -s / 2.0));
            tri.lineTo(m + QPointF(0, s * 0.8));
        } else {
            tri.moveTo(m + QPointF(-s / 2.0, -s));
            tri.lineTo(m + QPointF(s * 0.8, 0));
            tri.lineTo(m + QPointF(-s / 2.0, s));
        }
        tri.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(c.looks.TextColour(
            ColourOf(props, selected ? "markerSelected" : "marker", kFallbackStrip), under));
        p.drawPath(tri);
        textArea.setLeft(textArea.left() + 3 * s);
    }
    const QColor colour = ColourOf(text, selected ? "selectedColor" : "color", kFallbackText);
    // The text is cut to fit using the same font DrawTextProps will set, so the ellipsis falls
    // where the text ends.
    const QString shown =
        QFontMetrics(FontOf(text, o.font)).elidedText(name, Qt::ElideRight, textArea.width());
    DrawTextProps(p, textArea, Qt::AlignLeft | Qt::AlignVCenter, shown, text, colour, under, o.font,
                  c);
}

const SkinPanelItem* PanelItemAt(const QWidget& w, const SkinElement& e, QPoint pos) {
    // The search runs from the last item, which is drawn on top, so overlapping clickable items
    // resolve to the one that is seen. Hidden and non-clickable items are skipped.
    for (auto it = e.items.rbegin(); it != e.items.rend(); ++it)
        if (it->clickable && it->rect.contains(pos) && ItemVisible(w, e, *it))
            return &*it;
    return nullptr;
}

}  // namespace skindraw
