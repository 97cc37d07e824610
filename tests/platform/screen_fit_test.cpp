// The dialogs on the screen they are shown on: the dialog font, and so the
// dialog unit, shrinks on a small screen so that the largest dialog fits,
// down to a size that stays legible.
#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QStyle>
#include <string>

#include "resources/control_ids.h"
#include "resources/dialog_templates.h"
#include "support.h"

namespace velmark::test {
namespace {

namespace ids = velmark::ids;

TEST(ScreenFit, TheDialogFontFollowsTheScreensAvailableArea) {
    struct Case {
        int width, height, pixels;
    };
    const Case cases[] = {
        {1600, 1200, 14},  // room to spare: the layer's own size
        {1920, 1080, 14}, {1280, 1024, 14}, {1440, 900, 12},
        {1366, 768, 10},  {1280, 720, 10},  // also 1920 x 1080 at a scale of 1.5
        {640, 480, 10},                     // too small even so: no smaller than legible
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(testing::DialogFontPixelsFor(c.width, c.height), c.pixels);
    }
}

// Smaller fonts round their units differently; at every size the layer may
// choose, each label and check box of the editor still shows its whole text,
// in the face the layer gives it, and that face is the dialog font's own
// (never squeezed letters) wherever the text fits in it.
TEST(ScreenFit, EveryCaptionFitsItsRectangleAtEverySize) {
    const resources::DialogTemplate* editor = resources::FindDialogTemplate(ids::kEditorDialog);
    ASSERT_NE(editor, nullptr);
    QStyle* style = QApplication::style();
    const int indicator = style->pixelMetric(QStyle::PM_IndicatorWidth) +
                          style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    for (int pixels = 10; pixels <= 14; ++pixels) {
        const QFont font = testing::DialogFontOfPixels(pixels);
        const QSize base = testing::DialogBaseUnitsOf(font);
        const QFontMetrics metrics(font);
        for (const resources::DialogItemTemplate& item : editor->items) {
            const std::string class_name = item.class_name;
            const bool check_box =
                class_name == "button" && (item.style & BS_TYPEMASK) == BS_AUTOCHECKBOX;
            if (class_name != "static" && !check_box)
                continue;
            SCOPED_TRACE(::testing::Message() << pixels << " px: " << item.text);
            const int room = item.cx * base.width() / 4 - (check_box ? indicator : 0);
            const QFont caption = testing::CaptionFontFor(font, item.text, room);
            const QString text = QString::fromLatin1(item.text);
            EXPECT_EQ(caption.letterSpacing(), 0);
            if (metrics.horizontalAdvance(text) <= room) {
                EXPECT_EQ(caption, font);
            }
            EXPECT_LE(QFontMetrics(caption).horizontalAdvance(text), room);
            EXPECT_LE(QFontMetrics(caption).height(), item.cy * base.height() / 8 + 1);
        }
    }
}

// The dialogs get the font chosen for the screen the tests run on, and the
// editor's, with room for a frame, fits that screen.
TEST_F(LayerTest, TheEditorDialogGetsTheFontChosenForTheScreen) {
    QSize client;
    int font_pixels = 0;
    RunTemplate(ids::kEditorDialog, [&](HWND dialog) {
        client = testing::WidgetOf(dialog)->size();
        font_pixels = testing::WidgetOf(GetDlgItem(dialog, IDOK))->font().pixelSize();
    });
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(font_pixels, testing::DialogFontPixelsFor(available.width(), available.height()));
    EXPECT_LE(client.width() + 16, available.width());
    EXPECT_LE(client.height() + 48, available.height());
}

}  // namespace
}  // namespace velmark::test
