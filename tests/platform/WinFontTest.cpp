// Faces on Windows: found through DirectWrite by their Japanese or English names, the stored
// names Japanese documents carry, and the fallback list.
#include "platform/fonts/FaceMatcher.h"
#include "platform/fonts/FallbackFaces.h"

#include <QFileInfo>
#include <QFontDatabase>

#include <gtest/gtest.h>

namespace pomira {
namespace {

constexpr int kShiftJis = 128;

QString fileName(const MatchedFace& face) { return QFileInfo(face.file).fileName(); }

bool writesJapanese(const MatchedFace& face)
{
    // Through the fallback list's own coverage: the matched file is one of its faces.
    const FallbackFaces faces(face.family, kShiftJis, false, false);
    return faces.count() > 0 && faces.covers(0, U'あ') && faces.covers(0, U'漢');
}

TEST(WinFont, FaceIsFoundByItsJapaneseAndItsEnglishName)
{
    // The IPAex Mincho of the tests' fonts, which wine shows to Windows programs.
    const MatchedFace japanese = FaceMatcher::match(QStringLiteral("IPAex明朝"), kShiftJis, false, false);
    const MatchedFace english = FaceMatcher::match(QStringLiteral("IPAexMincho"), kShiftJis, false, false);
    EXPECT_EQ(fileName(japanese).toLower(), QStringLiteral("ipaexm.ttf"));
    EXPECT_EQ(english.file, japanese.file);
    EXPECT_TRUE(QFileInfo::exists(japanese.file)) << japanese.file.toStdString();
    // Named as Qt lists it: in Japanese where it lists the Japanese name (as on Japanese
    // Windows), else in English (Qt's offscreen font list).
    const bool listsJapanese = QFontDatabase::families().contains(QStringLiteral("IPAex明朝"));
    EXPECT_EQ(english.family, listsJapanese ? QStringLiteral("IPAex明朝") : QStringLiteral("IPAexMincho"));
    EXPECT_FALSE(english.fileBold);
}

TEST(WinFont, StoredNamesOfWindowsFacesShowInAJapaneseFace)
{
    // FixedSys (the default, a bitmap face) and the faces Japanese Windows ships; where they
    // are missing, as under wine, a face that writes Japanese stands in.
    for (const char16_t* name : {u"FixedSys", u"Terminal", u"ＭＳ ゴシック", u"ＭＳ 明朝", u"メイリオ", u"Yu Gothic"}) {
        const MatchedFace face = FaceMatcher::match(QString::fromUtf16(name), kShiftJis, false, false);
        SCOPED_TRACE(QString::fromUtf16(name).toStdString() + " -> " + face.family.toStdString());
        ASSERT_TRUE(QFileInfo::exists(face.file));
        EXPECT_TRUE(writesJapanese(face));
    }
    // Of the tests' fonts, the monospaced Japanese face stands in for the monospaced ones.
    EXPECT_EQ(fileName(FaceMatcher::match(QStringLiteral("FixedSys"), kShiftJis, false, false)), QStringLiteral("ipag.ttf"));
    EXPECT_EQ(fileName(FaceMatcher::match(QStringLiteral("ＭＳ 明朝"), kShiftJis, false, false)), QStringLiteral("ipag.ttf"));
    EXPECT_EQ(FaceMatcher::substituteFamily(QStringLiteral(" fixedsys ")), QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(FaceMatcher::substituteFamily(QStringLiteral("ＭＳ 明朝")), QStringLiteral("ＭＳ 明朝"));
}

TEST(WinFont, BoldIsTheFilesOwnOrDrawnOnTheRegularFace)
{
    const MatchedFace bold = FaceMatcher::match(QStringLiteral("IPAexMincho"), kShiftJis, true, false);
    EXPECT_TRUE(bold.bold);
    // IPAex Mincho has no bold member: the regular file, drawn bold.
    EXPECT_EQ(fileName(bold).toLower(), QStringLiteral("ipaexm.ttf"));
    EXPECT_TRUE(bold.syntheticBold());
}

TEST(WinFont, FallbackListStartsWithTheOwnFaceAndPutsJapaneseFacesFirst)
{
    const FallbackFaces faces(QStringLiteral("IPAexMincho"), kShiftJis, false, false);
    ASSERT_GT(faces.count(), 1);
    EXPECT_EQ(fileName(faces.face(0)).toLower(), QStringLiteral("ipaexm.ttf"));
    EXPECT_TRUE(faces.covers(1, U'あ'));
    bool latinOnly = false;
    for (int i = 1; i < faces.count(); ++i) {
        const bool japanese = faces.covers(i, U'あ') && faces.covers(i, U'漢');
        EXPECT_FALSE(japanese && latinOnly) << "a Japanese face after a face without kana, at " << i;
        latinOnly = latinOnly || !japanese;
    }
}

} // namespace
} // namespace pomira
