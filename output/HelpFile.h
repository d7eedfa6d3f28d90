// Where the program's help document is: found from the program's own folder.
#pragma once

#include <QString>

namespace pomira {

class HelpFile {
public:
    // The help document as installed beside a program in `programDir` (the same relative place
    // in the build tree, where the build copies it).
    static QString besideProgram(const QString& programDir);
    // Beside the running program.
    static QString locate();
};

} // namespace pomira
