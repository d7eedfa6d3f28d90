// Test helper: loads and saves documents in a process of its own, so that a test can kill it in
// the middle of a save, or run it with another user's rights.
//   FileHelper save <target> <source>        load source, save it to target; print any error (FileError::what)
//   FileHelper load <path>                   as the program opens a file: complete its interrupted
//                                            saves ("completed <path>"), load it; print any error
//   FileHelper start                         as the program starts: complete the interrupted saves
//                                            that the cache folder knows ("completed <path>" each)
//   FileHelper save-loop <target> <a> <b>    load a and b, print "ready", then save a, b, a, ... forever
//   FileHelper save-killed <target> <source> <k>
//                                            as save, in writes of at most 1 KiB, killed with SIGKILL
//                                            right after its k-th step (write, flush, rename...)
#include "editor/file/DocumentFile.h"
#include "editor/file/FileError.h"
#include "editor/file/InterruptedSaves.h"
#include "editor/text/TextDocument.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using pomira::CodePage;
using pomira::DocumentFile;
using pomira::TextDocument;

int main(int argc, char* argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "start") == 0) {
        for (const std::string& path : pomira::InterruptedSaves::completeAll())
            std::printf("completed %s\n", path.c_str());
        return 0;
    }
    if (argc < 3)
        return 2;
    const CodePage codePage(CodePage::Kind::Utf8);
    try {
        if (std::strcmp(argv[1], "save") == 0 && argc == 4) {
            TextDocument doc(codePage);
            DocumentFile file(doc);
            file.load(argv[3]);
            file.save(argv[2]);
            return 0;
        }
        if (std::strcmp(argv[1], "save-killed") == 0 && argc == 5) {
            const long kill = std::atol(argv[4]);
            long steps = 0;
            pomira::WriteHooks hooks;
            hooks.write = [](int fd, const void* data, size_t size) { return ::write(fd, data, std::min<size_t>(size, 1024)); };
            hooks.afterStep = [&] {
                if (++steps == kill) {
#ifdef SIGKILL
                    std::raise(SIGKILL);
#else
                    std::_Exit(137); // Windows: gone at once, no clean-up, as a killed process
#endif
                }
            };
            TextDocument doc(codePage);
            DocumentFile file(doc, {}, hooks);
            file.load(argv[3]);
            file.save(argv[2]);
            return 0;
        }
        if (std::strcmp(argv[1], "load") == 0) {
            if (pomira::InterruptedSaves::completeFor(argv[2]))
                std::printf("completed %s\n", argv[2]);
            TextDocument doc(codePage);
            DocumentFile(doc).load(argv[2]);
            return 0;
        }
        if (std::strcmp(argv[1], "save-loop") == 0 && argc == 5) {
            TextDocument a(codePage), b(codePage);
            DocumentFile fileA(a), fileB(b);
            fileA.load(argv[3]);
            fileB.load(argv[4]);
            std::puts("ready");
            std::fflush(stdout);
            for (;;) {
                fileA.save(argv[2]);
                fileB.save(argv[2]);
            }
        }
    } catch (const pomira::FileError& e) {
        std::fputs(e.what(), stdout);
        return 1;
    }
    return 2;
}
