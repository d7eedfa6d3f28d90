// One running copy of the program closing again and again against a hive file, for the
// concurrency test and the stress runs: each close writes the seven settings values as one change
// and a value of its own, Close<ID>-<n> = n + 1, so that an update lost to another copy shows as
// a missing value. With CLOSES 0 it says "ready" and closes until it is killed (always as n = 0).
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
    if (closes == 0) {
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
    }
    try {
        for (int i = 0; closes == 0 || i < closes; ++i) {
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
                ini.writeInteger(section, QStringLiteral("Close%1-%2").arg(id).arg(closes == 0 ? 0 : i), i + 1);
            });
            ini.release();
        }
    } catch (const pomira::Exception& e) {
        std::fprintf(stderr, "writer %d: %s\n", id, e.what());
        return 1;
    }
    return 0;
}
