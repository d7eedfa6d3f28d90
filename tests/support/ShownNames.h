// File names, and texts that hold them, as the program's boxes and captions show them: with the
// system's separator ("\" on Windows).
#pragma once

#include <QDir>
#include <QString>

#include <string>

namespace pomira::test {

inline QString shown(const QString& text) { return QDir::toNativeSeparators(text); }
inline QString shown(const std::string& name) { return shown(QString::fromStdString(name)); }

} // namespace pomira::test
