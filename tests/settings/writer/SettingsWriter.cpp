// One copy of the program closing again and again: the seven settings writes, then its own mark.
// Usage: settings_writer HIVE ID CLOSES
#include "platform/RegistryHive.h"
#include "platform/TRegIniFile.h"
#include "platform/Exception.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: settings_writer HIVE ID CLOSES\n");
        return 2;
    }
    pomira::RegistryHive hive(argv[1]);
    const int id = std::atoi(argv[2]);
    const int closes = std::atoi(argv[3]);
    const QString section = QStringLiteral("Settings");
    try {
        for (int i = 0; i < closes; ++i) {
            pomira::TRegIniFile ini(hive, QStringLiteral("Software\\Tarvix\\Pomira"));
            if (!ini.HasKey())
                throw pomira::Exception(QStringLiteral("no key"));
            ini.WriteBool(section, QStringLiteral("First?"), false);
            ini.WriteBool(section, QStringLiteral("Return"), id % 2 == 0);
            ini.WriteString(section, QStringLiteral("FontName"), QStringLiteral("Writer %1").arg(id));
            ini.WriteInteger(section, QStringLiteral("FontCharset"), id);
            ini.WriteInteger(section, QStringLiteral("FontSize"), 100 + id);
            ini.WriteInteger(section, QStringLiteral("FontColor"), -1000 - id);
            ini.WriteString(section, QStringLiteral("FontStyle"), QString(id % 4 + 1, u'B'));
            // A value only this writer touches: a lost update would show as a smaller count.
            ini.WriteInteger(section, QStringLiteral("Closes%1").arg(id), i + 1);
            ini.Free();
        }
    } catch (const pomira::Exception& e) {
        std::fprintf(stderr, "writer %d: %s\n", id, e.what());
        return 1;
    }
    return 0;
}
