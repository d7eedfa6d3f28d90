// The libraries the editor links, each doing one real job under Windows: ICU with its data, HarfBuzz
// with a GDI font, Qt's test helpers, and std::thread from the posix thread model.
#include <QObject>
#include <QSignalSpy>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <hb-gdi.h>
#include <hb.h>
#include <unicode/brkiter.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs each library through a small call with a known result, so that data, fonts or thread
// support that fail at run time show up as a failed test. The tests share no state and can run in
// any order. ICU results pass through this helper where they are compared with UTF-8 literals.
std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

TEST(Icu, LineBreaksKeepTheFullStopWithTheWordBeforeIt) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createLineInstance(icu::Locale::getJapanese(), status));
    // ASSERT rather than EXPECT, because the iterator is used right after and may be null on
    // failure.
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8("縦書き。次");
    breaks->setText(text);
    std::vector<int32_t> ends;
    // Offsets count UTF-16 units, one for each character here: 3 lies before 。 and 4 after it. The
    // start, 0, is not collected because next() moves on from it.
    for (int32_t at = breaks->next(); at != icu::BreakIterator::DONE; at = breaks->next()) ends.push_back(at);
    EXPECT_THAT(ends, testing::Not(testing::Contains(3)));  // never between き and 。
    EXPECT_THAT(ends, testing::Contains(4));
}

TEST(Icu, FormatsTheJapaneseEra) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale japanese("ja_JP@calendar=japanese");
    icu::SimpleDateFormat format(icu::UnicodeString::fromUTF8("Gy年"), japanese, status);
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    icu::GregorianCalendar gregorian(2020, UCAL_JANUARY, 1, status);  // 令和2年
    icu::UnicodeString out;
    format.format(gregorian.getTime(status), out);
    // ICU calls do nothing once status holds an error, so this one check also covers making the
    // calendar and reading its time.
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    EXPECT_EQ(utf8(out), "令和2年");
}

TEST(Icu, DecodesWindows31J) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("windows-31j", &status);
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    const char bytes[] = "\x8f\x63\x8f\x91\x82\xab";  // 縦書き
    // Each pair of bytes is one character, and -1 makes ICU take the length from the closing null.
    const icu::UnicodeString text(bytes, -1, converter, status);
    ucnv_close(converter);
    EXPECT_EQ(utf8(text), "縦書き");
}

TEST(HarfBuzz, ShapesWithAGdiFont) {
    EXPECT_TRUE(hb_version_atleast(6, 0, 0));
    // A negative height asks for the height of the characters, not of the cell with its internal
    // leading.
    HFONT font = CreateFontW(-32, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH, L"Tahoma");
    ASSERT_NE(font, nullptr);
    hb_face_t* face = hb_gdi_face_create(font);
    hb_font_t* hbFont = hb_font_create(face);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, "Pomira", -1, 0, -1);
    // Shaping needs a direction and a script, which are worked out here from the Latin letters in
    // the buffer.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(hbFont, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    EXPECT_GT(hb_face_get_glyph_count(face), 0u);
    // One glyph for each of the six letters. Both getters above write the same count, so it bounds
    // both arrays in the loop.
    ASSERT_EQ(count, 6u);
    for (unsigned i = 0; i < count; ++i) {
        // After shaping, codepoint holds a glyph index and no longer a character; index 0 is the
        // font's missing-glyph shape.
        EXPECT_NE(glyphs[i].codepoint, 0u) << "character " << i << " has no glyph";
        EXPECT_GT(positions[i].x_advance, 0) << "character " << i;
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(hbFont);
    hb_face_destroy(face);
    // Deleted last, since the face was made from this font and may read its tables through it.
    DeleteObject(font);
}

TEST(Qt, SignalSpyCountsSignals) {
    auto* object = new QObject;
    QSignalSpy spy(object, &QObject::objectNameChanged);
    object->setObjectName(QStringLiteral("a"));
    // The name has to differ from the first: setting an unchanged object name emits no signal.
    object->setObjectName(QStringLiteral("b"));
    EXPECT_EQ(spy.count(), 2);
    delete object;
}

TEST(Threads, StdThreadRunsAndJoins) {
    std::atomic<int> sum{0};
    std::vector<std::thread> threads;
    // i is captured by value because the loop changes it while threads run; sum is shared and
    // therefore atomic.
    for (int i = 1; i <= 4; ++i) threads.emplace_back([&sum, i] { sum += i; });
    // Joining comes before the check, so all four additions are in: 1 + 2 + 3 + 4 = 10.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(sum.load(), 10);
}

}  // namespace
