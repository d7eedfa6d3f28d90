// One copy of the program closing again and again: the seven settings writes, then its own mark.
// Usage: settings_writer HIVE ID CLOSES
#include "platform/registry/FileRegistry.h"
#include "platform/registry/SettingsFile.h"
#include "platform/Exception.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: settings_writer HIVE ID CLOSES\n");
        return 2;
    }
    pomira::FileRegistry hive(argv[1]);
    const int id = std::atoi(argv[2]);
    const int closes = std::atoi(argv[3]);
    const QString section = QStringLiteral("Settings");
    try {
        for (int i = 0; i < closes; ++i) {
            pomira::SettingsFile ini(hive, QStringLiteral("Software\\Tarvix\\Pomira"));
            if (!ini.hasKey())
                throw pomira::Exception(QStringLiteral("no key"));
            // As the close writes them: one change of the hive.
            ini.writeBatch(section, [&] {
                ini.writeBool(section, QStringLiteral("First?"), false);
                ini.writeBool(section, QStringLiteral("Return"), id % 2 == 0);
                ini.writeString(section, QStringLiteral("FontName"), QStringLiteral("Writer %1").arg(id));
                ini.writeInteger(section, QStringLiteral("FontCharset"), id);
                ini.writeInteger(section, QStringLiteral("FontSize"), 100 + id);
                ini.writeInteger(section, QStringLiteral("FontColor"), -1000 - id);
                ini.writeString(section, QStringLiteral("FontStyle"), QString(id % 4 + 1, u'B'));
                // A value only this writer touches: a lost update would show as a smaller count.
                ini.writeInteger(section, QStringLiteral("Closes%1").arg(id), i + 1);
            });
            ini.release();
        }
    } catch (const pomira::Exception& e) {
        std::fprintf(stderr, "writer %d: %s\n", id, e.what());
        return 1;
    }
    return 0;
}
