// The main window opens, applies and writes the stored settings at start-up and close.
#include "settings/SettingsStore.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/MainWindowLookup.h"
#include "tests/support/VerticalFlow.h"
#include "tests/support/TempDir.h"

#include <QScrollBar>

#include <cmath>

namespace pomira::test {
namespace {

// Checks how values in a fake registry reach the window at start-up and how they are written back
// when it closes. A test puts or removes values under this key before create(), because the window
// reads them while it is being built. Failures set up after create() touch only the writing at
// close. Results are read from the editor, the menu, the message boxes and the registry itself.
const QString SettingsPath = QStringLiteral("Software\\Tarvix\\Pomira\\Settings");

class SettingsWiringTest : public MainWindowTest {
protected:
    // An absent value comes back as "<missing>", which keeps it apart from one stored as empty
    // text.
    QString stored(const char* name) const
    {
        const RegValue* value = registry.find(SettingsPath, QString::fromUtf8(name));
        // The data ends in a terminating byte that is dropped here, so at least one byte must be
        // present.
        return value == nullptr ? QStringLiteral("<missing>") : QString::fromUtf8(value->data.chopped(1));
    }
};

TEST_F(SettingsWiringTest, FirstRunGreetsBeforeTheWindowIsShown)
{
    // The absence of this value is what makes a run the first one. The other tests leave it in
    // place and so get no greeting.
    registry.root.find(SettingsPath)->removeValue(u"First?");
    std::vector<bool> visible;
    // The boxes appear before create() has returned, so the window has to be looked up. No window
    // at all counts as not visible.
    messages.onShow = [&](const MessageBoxRequest&) { const MainWindow* window = findMainWindow();
        visible.push_back(window != nullptr && window->isVisible()); };
    create();
    ASSERT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("貴方は、このごろ日本人の心を忘れていませんか？"));
    EXPECT_EQ(messages.shown[2].text, QStringLiteral("「メモ帳」の出来る限りのクローンに作られています。"));
    EXPECT_EQ(visible, (std::vector<bool>{false, false, false}));
}

TEST_F(SettingsWiringTest, StoredWrapAndFontReachTheMenuAndTheEditor)
{
    registry.put(SettingsPath, QStringLiteral("Return"), RegValue::string(QStringLiteral("0")));
    registry.put(SettingsPath, QStringLiteral("FontSize"), RegValue::string(QStringLiteral("20")));
    registry.put(SettingsPath, QStringLiteral("FontStyle"), RegValue::string(QStringLiteral("I")));
    MainWindow& f = create();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(f.findChild<QAction*>("wordWrapAction")->isChecked());
    EXPECT_FALSE(f.editor()->wordWrap());
    // Without wrapping the text still runs down its column.
    f.show();
    f.editor()->replaceSelection("ab");
    QCoreApplication::processEvents();
    EXPECT_TRUE(flowsDownTheColumn(*f.editor(), 0, 1));
    EXPECT_EQ(f.editor()->editorFont().size(96), 20);
    EXPECT_TRUE(f.editor()->editorFont().italic);
}

// Bold and wrapping off from the store, a file from the command line: the window opens with the
// first cell of every column in view and the bar down the columns at its start.
TEST_F(SettingsWiringTest, StoredBoldWithoutWrapOpensAtTheTopOfTheColumns)
{
    registry.put(SettingsPath, QStringLiteral("Return"), RegValue::string(QStringLiteral("0")));
    registry.put(SettingsPath, QStringLiteral("FontStyle"), RegValue::string(QStringLiteral("B")));
    TempDir dir;
    // Each of the three lines ends in a line break, so the document counts a fourth, empty line.
    // The loop below leaves it out, as it holds no text to measure.
    const std::string file = dir.write("novel.txt", "吾輩は猫である。\r\n名前はまだ無い。\r\nどこで生れたか\r\n");
    MainWindow& f = create({file});
    f.resize(500, 400);
    f.show();
    QCoreApplication::processEvents();
    VerticalTextEdit& edit = *f.editor();
    ASSERT_TRUE(edit.editorFont().bold);
    ASSERT_FALSE(edit.wordWrap());
    ASSERT_EQ(edit.document().lineCount(), 4);
    EXPECT_EQ(edit.verticalScrollBar()->value(), 0);
    for (TextPos line = 0; line < 3; ++line) {
        const QRectF first = edit.cellRect(edit.lineStart(line));
        // An empty rectangle could have a top of 0 and pass the next check without any cell being
        // in view.
        ASSERT_FALSE(first.isEmpty()) << line;
        EXPECT_GE(first.top(), 0) << line;
        // The margin is half an em in whole pixels: an em of 25 gives 12.5, rounded to 13, and
        // tops from 12.5 to 13.5 are accepted.
        EXPECT_NEAR(first.top(), std::round(edit.emSize() / 2), 0.5) << line; // below the top margin
    }
}

TEST_F(SettingsWiringTest, CompletedCloseWritesTheSettingsAndReleasesTheStore)
{
    MainWindow& f = create();
    f.show();
    ASSERT_TRUE(f.settings().isOpen());
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(f.settings().isOpen());
    // Nothing was stored or changed beforehand, so these are the defaults, written out even though
    // the user touched no setting.
    EXPECT_EQ(stored("Return"), QStringLiteral("1"));
    EXPECT_EQ(stored("FontName"), QStringLiteral("FixedSys"));
    EXPECT_EQ(stored("FontSize"), QStringLiteral("12"));
}

// The values before the refused one stay written; the program ends all the same.
TEST_F(SettingsWiringTest, RefusedWriteIsReportedAndTheWindowClosesAnyway)
{
    MainWindow& f = create();
    f.show();
    registry.refuseValue = QStringLiteral("FontColor");
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(f.isVisible());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("'FontColor' の設定に失敗しました."));
    EXPECT_FALSE(f.settings().isOpen());
    EXPECT_EQ(stored("FontSize"), QStringLiteral("12"));
    EXPECT_EQ(stored("FontColor"), QStringLiteral("<missing>"));
    // Only FontColor was refused. FontStyle is missing because writing stops at the first failure
    // and its turn comes later.
    EXPECT_EQ(stored("FontStyle"), QStringLiteral("<missing>"));
}

TEST_F(SettingsWiringTest, WrongTypeStopsStartUpButTheWindowOpensAndTheCloseRepairs)
{
    // The number is stored as a DWORD where a string is expected, so it is rejected for its type,
    // not its size.
    registry.put(SettingsPath, QStringLiteral("FontSize"), RegValue::dword(14));
    registry.put(SettingsPath, QStringLiteral("FontColor"), RegValue::string(QStringLiteral("255")));
    MainWindow& f = create();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("'FontSize' のﾃﾞｰﾀ型が不正です."));
    // The stored colour is valid but is not applied, since the error at FontSize ends the reading
    // of the settings.
    EXPECT_EQ(f.editor()->editorFont().color, kWindowTextColor);
    f.show();
    EXPECT_TRUE(f.close());
    // The whole value is compared, type included: the close replaces the DWORD 14 with the default
    // "12" as a string.
    EXPECT_EQ(*registry.find(SettingsPath, u"FontSize"), RegValue::string(QStringLiteral("12")));
}

TEST_F(SettingsWiringTest, StoreNeverOpenedWritesNothing)
{
    // This step runs before the settings are opened, and its failure skips the steps after it.
    failingStep = "command line";
    MainWindow& f = create();
    EXPECT_FALSE(f.settings().isOpen());
    f.show();
    // Reset after start-up so that the count covers the close alone.
    registry.writes = 0;
    EXPECT_TRUE(f.close());
    EXPECT_EQ(registry.writes, 0);
}

} // namespace
} // namespace pomira::test
