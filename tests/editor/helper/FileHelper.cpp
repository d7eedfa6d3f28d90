// Test helper: loads and saves documents in a process of its own, so that a test can kill it in
// the middle of a save, or run it with another user's rights.
//   FileHelper save <target> <source>        load source, save it to target; print any error (FileError::what)
//   FileHelper load <path>                   load path; print any error
//   FileHelper save-loop <target> <a> <b>    load a and b, print "ready", then save a, b, a, ... forever
#include "editor/file/DocumentFile.h"
#include "editor/file/FileError.h"
#include "editor/text/TextDocument.h"

#include <cstdio>
#include <cstring>

using pomira::CodePage;
using pomira::DocumentFile;
using pomira::TextDocument;

int main(int argc, char* argv[])
{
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
        if (std::strcmp(argv[1], "load") == 0) {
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
