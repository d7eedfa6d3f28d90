// Stops a test from reaching the machine's dialogs and help viewer, and names the test that tried.
#include "tests/support/RealServiceGuard.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace pomira::test {
namespace {

// The dialogs behind the real services; a test window gets fakes instead.
constexpr const char* realDialogClasses[] = {
    "QAbstractPrintDialog", "QPageSetupDialog", "QPrintPreviewDialog", "QFileDialog",
    "QFontDialog",          "QColorDialog",     "QMessageBox",         "pomira::PrinterSetupWindow",
};

constexpr const char* urlSchemes[] = {"file", "http", "https"};

} // namespace

RealServiceGuard::RealServiceGuard()
{
    qApp->installEventFilter(this);
    for (const char* scheme : urlSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "openUrl");
}

RealServiceGuard::~RealServiceGuard()
{
    for (const char* scheme : urlSchemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void RealServiceGuard::openUrl(const QUrl& url)
{
    ADD_FAILURE() << "the desktop was asked to open " << url.toString().toStdString()
                  << ": give the window a fake help viewer";
}

bool RealServiceGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog != nullptr) {
            for (const char* name : realDialogClasses) {
                if (!dialog->inherits(name))
                    continue;
                ADD_FAILURE() << "a real " << dialog->metaObject()->className() << " (" << name
                              << ") opened: give the window a fake service, or, in a test program"
                                 " about that dialog, pomira_test(... REAL_DIALOGS)";
                // Closed from its own loop, so that the test goes on and fails instead of hanging.
                QTimer::singleShot(0, dialog, &QDialog::reject);
                break;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace pomira::test
