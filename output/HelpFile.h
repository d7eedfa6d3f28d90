// Where the program's help document is: the installed copy first, then the source tree's.
#pragma once

#include <QString>
#include <QStringList>

namespace pomira {

class HelpFile {
public:
    // Beside the installed program (share/doc/pomira under its prefix), the configured
    // installation folder, then the source tree.
    static QStringList Candidates();
    // The first candidate that exists; when none does, the first candidate, so that the viewer
    // reports the missing file.
    static QString Locate(const QStringList& candidates = Candidates());
};

} // namespace pomira
