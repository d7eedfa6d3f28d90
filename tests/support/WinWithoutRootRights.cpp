// Windows has no root to give up: the case runs here, and a program run is a plain child process.
#include "tests/support/WithoutRootRights.h"

#include <QProcess>
#include <QStringList>

namespace pomira::test {

ProgramRun runWithoutRootRights(std::vector<std::string> argv, bool andErrors)
{
    ProgramRun run;
    QProcess process;
    process.setProcessChannelMode(andErrors ? QProcess::MergedChannels : QProcess::SeparateChannels);
    QStringList arguments;
    for (size_t i = 1; i < argv.size(); ++i)
        arguments << QString::fromStdString(argv[i]);
    process.start(QString::fromStdString(argv.front()), arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(-1)) {
        run.status = -1;
        return run;
    }
    run.printed = process.readAllStandardOutput().toStdString();
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

void withoutRootRights(const std::function<void()>& body) { body(); }

} // namespace pomira::test
