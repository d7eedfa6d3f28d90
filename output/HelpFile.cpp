// Finding the help document.
#include "output/HelpFile.h"

#include <QCoreApplication>
#include <QDir>

namespace pomira {

QString HelpFile::besideProgram(const QString& programDir)
{
    // Relative to the installed program, so that the installed tree can be moved as a whole.
    return QDir::cleanPath(programDir + QStringLiteral("/" POMIRA_HELP_FROM_PROGRAM));
}

QString HelpFile::locate()
{
    return besideProgram(QCoreApplication::applicationDirPath());
}

} // namespace pomira
