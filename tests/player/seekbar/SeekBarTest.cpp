// The seek bar as the player uses it: range 0..1000, a 300-pixel track and the
// 7 x 7 thumb, in a real (offscreen) window with real mouse events.
#include "platform/Dialog.h"
#include "player/XScrollBar.h"
#include "res/bitmaps/Bitmaps.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// kPlaceholderId is the control id the fixture's placeholder carries and CreateFromPlaceholder
// looks up. kBarId is the id the bar itself gets, which the tests read back through
// kControlIdProperty.
constexpr int kPlaceholderId = 1016;
constexpr int kBarId = 1018;
// With the 7-pixel thumb, the thumb's left edge runs from 0 to 293 on this track. Position p
// therefore sits at p x 293 / 1000, rounded; for example, 500 gives 146.5, hence 147. A click at x
// asks for (x - 3) x 1000 / 293, rounded and clamped to 0..1000.
constexpr int kTrackWidth = 300;
constexpr COLORREF kPlayerThumb = RGB(198, 97, 239);

// Drops the alpha so a pixel can be compared with a COLORREF built by RGB.
COLORREF PixelAt(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

class SeekBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_panel.setGeometry(100, 100, 320, 60);
        m_placeholder = new QLabel(QStringLiteral("Static"), &m_panel);
        m_placeholder->setProperty(CXScrollBar::kControlIdProperty, kPlaceholderId);
        m_placeholder->setGeometry(5, 20, 310, 16);
        // This overload looks the placeholder up by its control id among m_panel's children.
        ASSERT_TRUE(m_bar.CreateFromPlaceholder(CXScrollBar::kStyleVisible, &m_panel,
                                                kPlaceholderId, kBarId));
        m_bar.SetRange(0, 1000, true);
        m_bar.SetPos(0, true);
        m_bar.SetTrackWidth(kTrackWidth);
        // The bar is resized to the 300 x 7 track after creation. This way its picture and its
        // grab match the track, not the placeholder's 310 x 16.
        m_bar.move(5, 20);
        m_bar.resize(kTrackWidth, 7);
        // Each HScroll is recorded. The lambda itself checks that every one is a thumb-track
        // notification from this bar, so the tests compare only the positions.
        QObject::connect(&m_bar, &CXScrollBar::HScroll,
                         [this](int code, int pos, CXScrollBar* source) {
                             EXPECT_EQ(code, CXScrollBar::SB_THUMBTRACK);
                             EXPECT_EQ(source, &m_bar);
                             m_messages.push_back(pos);
                         });
    }

    // Only the hover tests call this, because they move the real cursor and need the window on
    // screen.
    void ShowPanel() {
        m_panel.show();
        ASSERT_TRUE(testsupport::WaitFor(
            [this] { return m_panel.windowHandle() && m_panel.windowHandle()->isExposed(); }));
    }

    void Mouse(QEvent::Type type, int x, Qt::MouseButton button = Qt::LeftButton) {
        // y = 3 is the middle row of the 7-pixel bar, so every event falls within the thumb's
        // rows.
        const QPointF local(x, 3);
        // A release carries no held buttons, as after a real release. A press or move holds the
        // given button, which Move turns into NoButton for a plain hover.
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, local, m_bar.mapToGlobal(local), button, held, Qt::NoModifier);
        QApplication::sendEvent(&m_bar, &event);
    }
    void Press(int x) { Mouse(QEvent::MouseButtonPress, x); }
    void Release(int x) { Mouse(QEvent::MouseButtonRelease, x); }
    void Move(int x, bool buttonHeld) {
        Mouse(QEvent::MouseMove, x, buttonHeld ? Qt::LeftButton : Qt::NoButton);
    }
    void Click(int x) {
        Press(x);
        Release(x);
    }

    QWidget m_panel;
    QLabel* m_placeholder = nullptr;
    CXScrollBar m_bar;
    std::vector<int> m_messages;
};

TEST(SeekBarBitmaps, AreTwentyFourBitFilesWithTheirPixels) {
    struct Case {
        int id;
        int width;
        int height;
        QRgb colour;
    };
    // 159 is a 1 x 7 all-white column. 162 is a 7 x 7 all-black square, matching the 7 x 7 thumb
    // and the black thumb pixels checked below.
    for (const Case c : {Case{159, 1, 7, qRgb(255, 255, 255)}, Case{162, 7, 7, qRgb(0, 0, 0)}}) {
        SCOPED_TRACE(c.id);
        QFile file(QStringLiteral(LALORA_SOURCE_DIR "/res/bitmaps/%1.bmp").arg(c.id));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // A BMP file header plus info header is longer than 30 bytes, so reading the signature and
        // byte 28 stays inside the data.
        ASSERT_GT(bytes.size(), 30);
        EXPECT_EQ(bytes.left(2), "BM");
        EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 24);  // bits per pixel

        const QImage image = res::LoadBitmap(c.id);
        ASSERT_EQ(image.size(), QSize(c.width, c.height));
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(image.pixel(x, y), c.colour) << x << "," << y;
    }
    // LoadBitmap gives a null image for id 160 rather than failing the test run.
    EXPECT_TRUE(res::LoadBitmap(160).isNull());
}

// Uses the overload that takes the placeholder widget itself. The bar copies the placeholder's
// 16-pixel-high geometry, yet its track is only the thumb's 7 pixels high.
TEST_F(SeekBarTest, TakesThePlaceholdersPlaceAndTheThumbSize) {
    CXScrollBar bar;
    QLabel placeholder(&m_panel);
    placeholder.setGeometry(15, 40, 200, 16);
    ASSERT_TRUE(
        bar.CreateFromPlaceholder(CXScrollBar::kStyleVisible, &m_panel, &placeholder, kBarId));
    EXPECT_TRUE(placeholder.isHidden());
    EXPECT_EQ(bar.parentWidget(), &m_panel);
    EXPECT_EQ(bar.geometry(), QRect(15, 40, 200, 16));
    EXPECT_EQ(bar.property(CXScrollBar::kControlIdProperty).toInt(), kBarId);
    EXPECT_FALSE(bar.isHidden());
    EXPECT_EQ(bar.m_pParent, &m_panel);
    EXPECT_EQ(bar.m_thumbCx, 7);
    EXPECT_EQ(bar.m_thumbCy, 7);
    const CXScrollBar::Rect track = bar.m_rcTrack;
    EXPECT_EQ(track.left, 0);
    EXPECT_EQ(track.top, 0);
    EXPECT_EQ(track.right, 200);
    EXPECT_EQ(track.bottom, 7);
    ASSERT_TRUE(bar.m_hHand);
    EXPECT_EQ(bar.m_hHand->shape(), Qt::PointingHandCursor);

    EXPECT_TRUE(m_placeholder->isHidden());  // the fixture's bar took 1016's place
    CXScrollBar orphan;
    // Creation fails both for an id that no child carries and for a null parent.
    EXPECT_FALSE(orphan.CreateFromPlaceholder(CXScrollBar::kStyleVisible, &m_panel, 4242, 1019));
    EXPECT_FALSE(orphan.CreateFromPlaceholder(CXScrollBar::kStyleVisible, nullptr, 1016, 1019));
}

// The placeholder's place comes from a dialog template, so the bar is compared with the geometry
// the dialog actually gave it, not with the template's numbers.
TEST(SeekBarInDialog, FindsThePlaceholderByItsControlId) {
    const platform::DialogTemplate layout{
        102, "MS Shell Dlg",
        9,   230,
        229, platform::DS_POPUP,
        "",  {{kPlaceholderId, platform::ControlClass::Static, "Static", 15, 175, 200, 10}}};
    platform::CDialog dialog(layout);
    ASSERT_TRUE(dialog.Create());
    QWidget* placeholder = dialog.GetDlgItem(kPlaceholderId);
    ASSERT_NE(placeholder, nullptr);
    const QRect place = placeholder->geometry();

    CXScrollBar bar;
    ASSERT_TRUE(
        bar.CreateFromPlaceholder(CXScrollBar::kStyleVisible, &dialog, kPlaceholderId, kBarId));
    EXPECT_TRUE(placeholder->isHidden());
    EXPECT_EQ(bar.geometry(), place);
    EXPECT_EQ(bar.m_rcTrack.right, place.width());
}

// Each case starts from SetPos(start) and does one action. It then checks the thumb, the position
// and the recorded messages. The pressed and drag flags must be clear afterwards, because every
// click includes its release.
TEST_F(SeekBarTest, PositionAndThumbArithmetic) {
    enum class Action { SetPos, Click };
    struct Case {
        const char* name;
        int start;
        Action action;
        int value;
        int thumbX;
        int pos;
        std::vector<int> messages;
    };
    // Worked examples: 150 asks for 147 x 1000 / 293 = 501.7, so 502, whose thumb is back at 147.
    // A click at 2 with the thumb at 0..7 hits the thumb and sends nothing. SetPos keeps 5000 and
    // -5 as given, while the thumb clamps to 293 and 0.
    const Case cases[] = {
        {"middle position", 0, Action::SetPos, 500, 147, 500, {}},
        {"click beside the thumb", 0, Action::Click, 150, 147, 502, {502}},
        {"click near the left end", 500, Action::Click, 2, 0, 0, {0}},
        {"click on the thumb at the left end", 0, Action::Click, 2, 0, 0, {}},
        {"click at the far right",
         0,
         Action::Click,
         kTrackWidth - 1,
         kTrackWidth - 7,
         1000,
         {1000}},
        {"click past the end", 0, Action::Click, 5000, kTrackWidth - 7, 1000, {1000}},
        {"position beyond the range", 0, Action::SetPos, 5000, kTrackWidth - 7, 5000, {}},
        {"negative position", 0, Action::SetPos, -5, 0, -5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_bar.SetPos(c.start, true);
        m_messages.clear();
        // SetPos returns the position it replaced, which here is the case's start.
        if (c.action == Action::SetPos)
            EXPECT_EQ(m_bar.SetPos(c.value, true), c.start);
        else
            Click(c.value);
        EXPECT_EQ(m_bar.m_thumbX, c.thumbX);
        EXPECT_EQ(m_bar.GetPos(), c.pos);
        EXPECT_EQ(m_messages, c.messages);
        EXPECT_EQ(m_bar.m_rcThumb.left, c.thumbX);
        EXPECT_EQ(m_bar.m_rcThumb.right, c.thumbX + 7);
        EXPECT_EQ(m_bar.m_rcThumb.top, 0);
        EXPECT_EQ(m_bar.m_rcThumb.bottom, 7);
        EXPECT_FALSE(m_bar.m_bPressed);
        EXPECT_FALSE(m_bar.m_bDrag);
    }
}

// The first click lands beside the thumb at 0, jumps to 502 and moves the thumb to 147..153. The
// second press at 150 lands on the thumb, so it only sets the pressed flag: no jump and no
// message.
TEST_F(SeekBarTest, SecondClickOnTheThumbOnlyPresses) {
    Click(150);
    ASSERT_EQ(m_messages, std::vector<int>{502});
    Press(150);
    EXPECT_TRUE(m_bar.m_bPressed);
    EXPECT_EQ(m_bar.m_thumbX, 147);
    EXPECT_EQ(m_bar.GetPos(), 502);
    EXPECT_EQ(m_messages, std::vector<int>{502});
    Release(150);
    EXPECT_FALSE(m_bar.m_bPressed);
    EXPECT_EQ(m_messages, std::vector<int>{502});
}

// SetPos stores 5000 unclamped, while the thumb stops at 293..300, where x = 296 is a black thumb
// pixel. Narrowing the track re-places the thumb at 200 - 7 but leaves the position as it was.
TEST_F(SeekBarTest, OutOfRangePositionStaysUntilTheMouseMovesTheThumb) {
    m_bar.SetPos(5000, true);
    EXPECT_EQ(m_bar.GetPos(), 5000);
    EXPECT_EQ(m_bar.m_rcThumb.right, kTrackWidth);
    EXPECT_EQ(PixelAt(m_bar.Picture(), kTrackWidth - 4, 3), RGB(0, 0, 0));
    m_bar.SetTrackWidth(200);
    EXPECT_EQ(m_bar.GetPos(), 5000);
    EXPECT_EQ(m_bar.m_thumbX, 193);
    Click(50);
    EXPECT_EQ(m_bar.GetPos(), 244);  // (50 - 3) x 1000 / 193, rounded
    EXPECT_EQ(m_messages, std::vector<int>{244});
}

// Worked examples: 160 gives 157 x 1000 / 293 = 535.8, so 536. 100 gives 331.06, so 331. -20
// clamps to 0. The later press at 250 jumps to 247 x 1000 / 293 = 843.0, and because it missed the
// thumb, the held move after it does not drag.
TEST_F(SeekBarTest, DragSendsOneMessagePerMoveAndNoneOnRelease) {
    m_bar.SetPos(500, true);
    Move(40, false);  // no button: no drag, no message
    Press(150);       // on the thumb at 147..153
    EXPECT_TRUE(m_messages.empty());
    Move(160, true);
    EXPECT_TRUE(m_bar.m_bDrag);
    Move(100, true);
    Move(-20, true);
    EXPECT_EQ(m_messages, (std::vector<int>{536, 331, 0}));
    EXPECT_EQ(m_bar.m_thumbX, 0);
    Release(-20);
    EXPECT_EQ(m_messages.size(), 3u);
    EXPECT_FALSE(m_bar.m_bPressed);
    EXPECT_FALSE(m_bar.m_bDrag);
    Move(60, false);  // after release, moves no longer drag
    EXPECT_EQ(m_messages.size(), 3u);

    m_messages.clear();
    Press(250);  // beside the thumb: one jump, not a drag
    Move(280, true);
    Release(280);
    EXPECT_EQ(m_messages, std::vector<int>{843});
}

// With m_pParent cleared, the click still moves the position, but no HScroll reaches the recorder.
TEST_F(SeekBarTest, NoMessageWithoutAParent) {
    m_bar.m_pParent = nullptr;
    Click(150);
    EXPECT_EQ(m_bar.GetPos(), 502);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(SeekBarTest, ReleaseSnapsTheThumbToTheStoredPosition) {
    m_bar.SetPos(0, true);
    Press(3);
    Move(151, true);  // thumb at 148 gives position 505, whose thumb is at 148
    Move(152, true);  // thumb at 149: position 509
    EXPECT_EQ(m_bar.GetPos(), 509);
    Release(152);
    EXPECT_EQ(m_bar.m_thumbX, 149);  // 509 x 293 / 1000 = 149.1
    EXPECT_TRUE(m_bar.m_bHot);       // released on the thumb
}

// At position 500 the thumb covers 147..153. The channel left of it is tinted, the thumb stays
// black and the channel right of it stays white. Rows 0 and 6 and columns 0 and 299 hold the frame
// colour.
TEST_F(SeekBarTest, PlayerTintsTheChannelLeftOfTheThumb) {
    m_bar.m_clrThumb = kPlayerThumb;
    m_bar.m_bTintThumb = true;
    for (int draw = 0; draw < 3; ++draw) {  // tints never accumulate
        m_bar.SetPos(500, true);
        const QImage& picture = m_bar.Picture();
        ASSERT_EQ(picture.size(), QSize(kTrackWidth, 7));
        // The 7-row column squeezed between the frame lines: y = 1 shows row 0,
        // y = 2 row 1, below that rows 2..6.
        for (int x : {1, 50, 146}) {
            SCOPED_TRACE(x);
            EXPECT_EQ(PixelAt(picture, x, 1), RGB(238, 226, 242));
            EXPECT_EQ(PixelAt(picture, x, 2), RGB(227, 208, 235));
            for (int y = 3; y <= 5; ++y)
                EXPECT_EQ(PixelAt(picture, x, y), RGB(212, 183, 224)) << y;
        }
        for (int y = 1; y <= 5; ++y) {
            EXPECT_EQ(PixelAt(picture, 147, y), RGB(0, 0, 0));
            EXPECT_EQ(PixelAt(picture, 153, y), RGB(0, 0, 0));
            EXPECT_EQ(PixelAt(picture, 154, y), RGB(255, 255, 255));
            EXPECT_EQ(PixelAt(picture, 298, y), RGB(255, 255, 255));
        }
        for (int x : {0, 50, 150, 299}) {
            EXPECT_EQ(PixelAt(picture, x, 0), RGB(76, 85, 118));
            EXPECT_EQ(PixelAt(picture, x, 6), RGB(76, 85, 118));
        }
        EXPECT_EQ(PixelAt(picture, 0, 3), RGB(76, 85, 118));
        EXPECT_EQ(PixelAt(picture, 299, 3), RGB(76, 85, 118));
    }

    // Each flag is checked at its own row: row 1 for m_bTintTrack and row 3 for m_bTintThumb.
    // DrawBar is called directly after each flag change so that Picture reflects it.
    m_bar.m_bTintTrack = false;
    m_bar.DrawBar();
    EXPECT_EQ(PixelAt(m_bar.Picture(), 50, 1), RGB(255, 255, 255));
    m_bar.m_bTintTrack = true;
    m_bar.m_bTintThumb = false;
    m_bar.DrawBar();
    EXPECT_EQ(PixelAt(m_bar.Picture(), 50, 3), RGB(255, 255, 255));
}

// Picture is the off-screen image. The grab is what the widget paints, converted to 32-bit RGB so
// that both images share one format.
TEST_F(SeekBarTest, ScreenShowsThePicture) {
    m_bar.m_clrThumb = kPlayerThumb;
    m_bar.m_bTintThumb = true;
    m_bar.SetPos(700, true);
    const QImage drawn = m_bar.Picture().copy();
    const QImage shown =
        m_bar.grab(QRect(0, 0, kTrackWidth, 7)).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, drawn);
}

// With an empty range the thumb rectangle is all -1. No black thumb pixel appears near the left
// end, and hovering or clicking where the thumb would be never makes the bar hot or shows the hand
// cursor.
TEST_F(SeekBarTest, EmptyRangeDrawsNoThumbAndNeverTurnsHot) {
    ShowPanel();
    m_bar.SetRange(0, 0, true);
    m_bar.SetPos(0, true);
    EXPECT_EQ(m_bar.m_rcThumb.left, -1);
    EXPECT_EQ(m_bar.m_rcThumb.top, -1);
    EXPECT_EQ(m_bar.m_rcThumb.right, -1);
    EXPECT_EQ(m_bar.m_rcThumb.bottom, -1);
    for (int x = 1; x < 8; ++x)
        EXPECT_NE(PixelAt(m_bar.Picture(), x, 3), RGB(0, 0, 0)) << x;

    // The real cursor is placed on the same spot as the synthetic move, so the bar's timer and the
    // move event both see the cursor over the would-be thumb.
    QCursor::setPos(m_bar.mapToGlobal(QPoint(3, 3)));
    Move(3, false);
    Click(2);
    EXPECT_FALSE(m_bar.m_bHot);
    EXPECT_EQ(m_bar.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(m_bar.m_rcThumb.left, -1);
}

// The hot flag and the cursor shape follow the real cursor. The waits allow up to two seconds,
// because the change arrives through the windowing system and the bar's timer, not through direct
// calls.
TEST_F(SeekBarTest, HandOverTheThumbArrowOnceTheCursorLeaves) {
    ShowPanel();
    m_bar.SetPos(500, true);
    QCursor::setPos(m_bar.mapToGlobal(QPoint(150, 3)));
    ASSERT_TRUE(testsupport::WaitFor([this] { return m_bar.m_bHot; }, std::chrono::seconds(2)));
    EXPECT_EQ(m_bar.cursor().shape(), Qt::PointingHandCursor);

    // Stays hot while the cursor rests on the thumb, through several timer periods.
    EXPECT_FALSE(
        testsupport::WaitFor([this] { return !m_bar.m_bHot; }, std::chrono::milliseconds(200)));

    // Off the panel altogether: the bar sees no move, only its timer notices.
    QCursor::setPos(QPoint(600, 500));
    // On failure the message shows the hot flag, the shape and both global positions, so it is
    // clear whether the cursor really left the bar.
    EXPECT_TRUE(testsupport::WaitFor(
        [this] { return !m_bar.m_bHot && m_bar.cursor().shape() == Qt::ArrowCursor; },
        std::chrono::seconds(2)))
        << "hot " << m_bar.m_bHot << " shape " << m_bar.cursor().shape() << " cursor "
        << QCursor::pos().x() << "," << QCursor::pos().y() << " bar "
        << m_bar.mapToGlobal(QPoint(0, 0)).x() << "," << m_bar.mapToGlobal(QPoint(0, 0)).y();

    // Along the bar but beside the thumb: cleared by the move itself.
    QCursor::setPos(m_bar.mapToGlobal(QPoint(150, 3)));
    ASSERT_TRUE(testsupport::WaitFor([this] { return m_bar.m_bHot; }, std::chrono::seconds(2)));
    QCursor::setPos(m_bar.mapToGlobal(QPoint(40, 3)));
    EXPECT_TRUE(testsupport::WaitFor(
        [this] { return !m_bar.m_bHot && m_bar.cursor().shape() == Qt::ArrowCursor; },
        std::chrono::seconds(2)));
}

}  // namespace
