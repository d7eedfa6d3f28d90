// Finding the help document.
#include "output/HelpFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace pomira {

QStringList HelpFile::Candidates()
{
    QStringList list;
    if (QCoreApplication::instance())
        list << QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/doc/pomira/index.html"));
    list << QStringLiteral(POMIRA_HELP_INSTALLED) << QStringLiteral(POMIRA_HELP_SOURCE);
    list.removeDuplicates();
    return list;
}

QString HelpFile::Locate(const QStringList& candidates)
{
    for (const QString& path : candidates)
        if (QFileInfo(path).isFile())
            return path;
    return candidates.isEmpty() ? QString() : candidates.front();
}

} // namespace pomira
