// Fails the running test when it reaches a real print, page set-up, file, font or message dialog
// or asks the desktop to open a URL (the help viewer): test windows are built on fakes.
#pragma once

#include <QObject>

class QUrl;

namespace pomira::test {

class RealServiceGuard : public QObject {
    Q_OBJECT
public:
    // Watches the whole application and takes the file, http and https URLs of QDesktopServices.
    RealServiceGuard();
    ~RealServiceGuard() override;

    // True in the test programs about the real dialogs (pomira_test(... REAL_DIALOGS)), which
    // go without the guard.
    static bool realDialogsAllowed();

public slots:
    void openUrl(const QUrl& url);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace pomira::test
