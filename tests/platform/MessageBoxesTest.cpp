// The real message boxes: which buttons each kind shows, its default, and what Escape answers.
#include "platform/dialogs/QtMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace pomira {
namespace {

// Runs the real message boxes and answers them from a zero timer, which fires inside the box's own
// event loop while show() is waiting. The timer first copies the box's buttons and default into
// this record, then clicks a button or sends a key, and show() returns the answer. The timer must
// be queued before show() is called, since nothing else would close the box.
struct Seen {
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Shows the box and, once it is up, notes its buttons and then does `answer` to it.
MessageAnswer showAndAnswer(const MessageBoxRequest& request, Seen& seen, std::function<void(QMessageBox&)> answer)
{
    // `seen` can be held by reference because show() does not return before the box is answered.
    QTimer::singleShot(0, [&seen, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.buttons = box->standardButtons();
        // With no default button, `seen` keeps the value it had, which may come from an earlier
        // call.
        if (QAbstractButton* d = box->defaultButton())
            seen.defaultButton = box->standardButton(d);
        answer(*box);
    });
    QtMessageBoxes boxes;
    return boxes.show(request, nullptr);
}

TEST(QtMessageBoxes, YesNoShowsTwoButtonsAndEscapeAnswersNo)
{
    // The last field is the default answer, No.
    const MessageBoxRequest yesNo{QStringLiteral("上書きしますか?"), QStringLiteral("ﾎﾟﾐﾗ"), MessageButtons::YesNo,
                                  MessageIcon::Warning, MessageAnswer::No};
    Seen seen;
    EXPECT_EQ(showAndAnswer(yesNo, seen, [](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); }),
              MessageAnswer::Yes);
    EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(seen.defaultButton, QMessageBox::No);
    // The box has no Cancel button, so Escape has to be mapped to No.
    EXPECT_EQ(showAndAnswer(yesNo, seen, [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }),
              MessageAnswer::No);
    // Return presses the default button, which is No for this request.
    EXPECT_EQ(showAndAnswer(yesNo, seen, [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }),
              MessageAnswer::No);

    // The default is Yes here, so the Escape below tells the two rules apart: it answers Cancel
    // and does not follow the default.
    const MessageBoxRequest yesNoCancel{QStringLiteral("保存しますか?"), QStringLiteral("ﾎﾟﾐﾗ"),
                                        MessageButtons::YesNoCancel, MessageIcon::Warning, MessageAnswer::Yes};
    EXPECT_EQ(showAndAnswer(yesNoCancel, seen, [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }),
              MessageAnswer::Cancel);
    EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(seen.defaultButton, QMessageBox::Yes);
}

} // namespace
} // namespace pomira
