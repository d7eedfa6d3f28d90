// Opens help through xdg-open and tells when it could not show it.
#include "platform/desktop/BrowserHelpViewer.h"

#include "platform/QtInternals.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace pomira {

BrowserHelpViewer::~BrowserHelpViewer()
{
    // xdg-open may be waiting for the browser it started: quitting must not end either.
    for (QProcess* opener : openers_.findChildren<QProcess*>(Qt::FindDirectChildrenOnly))
        QtInternals::releaseRunning(*opener);
}

bool BrowserHelpViewer::open(const QUrl& url, std::function<void()> failedLater)
{
    // QDesktopServices starts xdg-open detached and takes its starting for success, also when it
    // then finds nothing to show the document with. Run it ourselves to hear how it ended.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(url);
    auto* process = new QProcess(&openers_);
    process->setProgram(opener);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process,
                     [failed = std::move(failedLater)](int code, QProcess::ExitStatus status) {
                         if ((status != QProcess::NormalExit || code != 0) && failed)
                             failed();
                     });
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->start();
    if (!process->waitForStarted(10000)) {
        delete process;
        return false;
    }
    return true;
}

} // namespace pomira
