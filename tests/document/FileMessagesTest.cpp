// The boxes a failed open or save shows: the same words for each kind of file error, whoever raised it.
#include "document/FileMessages.h"
#include "tests/support/ShownNames.h"

#include <gtest/gtest.h>

namespace pomira {
namespace {

TEST(FileMessages, EachKindOfFileErrorHasItsOwnWords)
{
    const struct {
        FileError::Kind kind;
        std::string path;
        QString text;
    } cases[] = {
        {FileError::Kind::Open, "/tmp/a.txt", QStringLiteral("ﾌｧｲﾙ /tmp/a.txt は開けません")},
        {FileError::Kind::Create, "メモ/日本語.txt", QStringLiteral("ﾌｧｲﾙ メモ/日本語.txt を作成できません")},
        // A failed write names no file.
        {FileError::Kind::Write, "/tmp/a.txt", QStringLiteral("ｽﾄﾘｰﾑへの書き込みに失敗しました")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileErrorMessage(FileError(c.kind, c.path)), test::shown(c.text)) << c.path;
        try {
            withFileMessages([&] { throw FileError(c.kind, c.path); });
            ADD_FAILURE() << "nothing raised";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), test::shown(c.text));
        }
    }
}

} // namespace
} // namespace pomira
