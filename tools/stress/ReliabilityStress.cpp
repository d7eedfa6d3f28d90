// pomira-stress: the full-size reliability runs that are too long for the test suite (kills during
// saves of a large file, through a rename and in place, many copies closing against one hive, kills
// of those copies, invalid-byte round trips), each printing its figures. Run through
// tools/stress/reliability.sh.
#include "editor/file/DocumentFile.h"
#include "editor/file/InterruptedSaves.h"
#include "editor/text/TextDocument.h"
#include "platform/text/CodePage.h"
#include "platform/Exception.h"
#include "platform/registry/RegFileFormat.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using pomira::CodePage;
using pomira::DocumentFile;
using pomira::TextDocument;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Path of the running program, set at the start of main(); spawn() executes it and passes it as
// argv[0], so it must be filled in before the first child starts.
std::string self;

// A file that cannot be opened reads as an empty string, so killDuringSaves() counts a missing
// target as corrupt, with 0 bytes.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Bare names of files and subfolders alike, sorted because a directory_iterator gives them in no
// fixed order.
std::vector<std::string> filesIn(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Starts this program again with `args`; with `ready` set, waits for its first line on stdout.
// With `asNobody` it runs as the user nobody when this one runs as root (who may create files in
// any folder, and would never save in place for want of room in one).
pid_t spawnProgram(const std::string& program, const std::vector<std::string>& args, bool ready, bool asNobody = false)
{
    int out[2];
    if (::pipe(out) != 0)
        std::abort();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        if (asNobody && ::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(self.c_str(), argv.data());
        ::_exit(4);
    }
    ::close(out[1]);
    if (ready) {
        char line[6] = {};
        if (::read(out[0], line, sizeof line) != static_cast<ssize_t>(sizeof line))
            std::fprintf(stderr, "child %d did not get ready\n", pid);
    }
    ::close(out[0]);
    return pid;
}

// Starts this program again with `args` (see spawnProgram).
pid_t spawn(const std::vector<std::string>& args, bool ready, bool asNobody = false)
{
    return spawnProgram(self, args, ready, asNobody);
}

// Returns the raw wait status, to be taken apart with WIFEXITED and WEXITSTATUS. Once it returns
// the process is gone, so it can no longer change the files the caller looks at next.
int waitFor(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// --- children -------------------------------------------------------------------------------

// save-loop TARGET A B: loads A and B, says "ready", then saves them by turns to TARGET until
// killed, first the one TARGET does not hold (A and B differ in size), so that every save changes it.
int saveLoop(const char* target, const char* a, const char* b)
{
    const CodePage codePage(CodePage::Kind::Utf8);
    TextDocument first(codePage), second(codePage);
    DocumentFile firstFile(first), secondFile(second);
    const bool holdsA = fs::file_size(target) == fs::file_size(a);
    firstFile.load(holdsA ? b : a);
    secondFile.load(holdsA ? a : b);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (;;) {
        firstFile.save(target);
        secondFile.save(target);
    }
}

// open PATH: opens PATH as the program does: an interrupted save of it is completed first.
int openFile(const char* path)
{
    const CodePage codePage(CodePage::Kind::Utf8);
    TextDocument doc(codePage);
    pomira::InterruptedSaves::completeFor(path);
    DocumentFile(doc).load(path);
    return 0;
}

// --- runs -----------------------------------------------------------------------------------

// Kills a copy that saves a large file over and over at random moments: the file must always be
// the whole old or the whole new text, and no temporary file may outlive the next save.
bool killDuringSaves(const std::string& dir, int cycles, size_t size)
{
    std::string a(size, 'a'), b(size - 4096, 'b');
    for (size_t i = 100; i + 1 < b.size(); i += 100) {
        a[i] = b[i] = '\r';
        a[i + 1] = b[i + 1] = '\n';
    }
    const std::string pathA = dir + "/a.src", pathB = dir + "/b.src", target = dir + "/doc.txt";
    writeFile(pathA, a);
    writeFile(pathB, b);
    writeFile(target, a);

    // One save, timed, to spread the kills over a few saves.
    const CodePage codePage(CodePage::Kind::Utf8);
    double saveSeconds = 0;
    {
        TextDocument doc(codePage);
        DocumentFile file(doc);
        file.load(pathA);
        const auto start = Clock::now();
        file.save(target);
        saveSeconds = secondsSince(start);
    }
    const auto start = Clock::now();
    std::mt19937 rng(2026);
    std::uniform_int_distribution<int> delay(0, std::max(1, static_cast<int>(saveSeconds * 2.5e6)));
    int sawA = 0, sawB = 0, corrupt = 0;
    size_t mostLeftovers = 0;
    for (int k = 0; k < cycles; ++k) {
        const pid_t pid = spawn({"save-loop", target, pathA, pathB}, true);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
        ::kill(pid, SIGKILL);
        waitFor(pid);
        const std::string now = readFile(target);
        if (now == a)
            ++sawA;
        else if (now == b)
            ++sawB;
        else {
            ++corrupt;
            std::printf("  cycle %d: the file has %zu bytes of neither text\n", k, now.size());
        }
        mostLeftovers = std::max(mostLeftovers, filesIn(dir).size() - 4);
    }
    {
        TextDocument doc(codePage);
        DocumentFile file(doc);
        file.load(pathA);
        file.save(target);
    }
    const size_t leftovers = filesIn(dir).size() - 4; // beside a.src, b.src, doc.txt and the cache folder
    std::printf("kill -9 during saves of a %.0f MB file: %d cycles, %d corrupt (%d old, %d new text); "
                "one save %.2f s; temporary files after a kill at most %zu, after the next save %zu; %.0f s\n",
                size / 1e6, cycles, corrupt, sawA, sawB, saveSeconds, mostLeftovers, leftovers,
                secondsSince(start));
    fs::remove(pathA);
    fs::remove(pathB);
    fs::remove(target);
    return corrupt == 0 && leftovers == 0;
}

// The same for the two files that a save overwrites in place: one with a second name, and one in a
// folder that takes no new files (saved as nobody when this runs as root). After each kill the
// file is looked at, then opened as the program opens it, and looked at again: the open must
// complete every save that the kill cut short.
bool killDuringInPlaceSaves(const std::string& dir, int cycles, size_t size)
{
    std::string a(size, 'a'), b(size - 4096, 'b');
    for (size_t i = 100; i + 1 < b.size(); i += 100) {
        a[i] = b[i] = '\r';
        a[i + 1] = b[i + 1] = '\n';
    }
    const std::string pathA = dir + "/a.src", pathB = dir + "/b.src";
    writeFile(pathA, a);
    writeFile(pathB, b);
    bool ok = true;
    for (const bool locked : {false, true}) {
        const std::string folder = dir + (locked ? "/locked" : "/linked");
        const std::string target = folder + "/doc.txt";
        // A cache folder of the run's own, which the saving user may make its folder in.
        const std::string cache = dir + (locked ? "/cache-locked" : "/cache-linked");
        fs::create_directories(folder);
        fs::create_directories(cache);
        fs::permissions(cache, fs::perms::all);
        ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        writeFile(target, a);
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
        if (locked)
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        else
            fs::create_hard_link(target, folder + "/other-name.txt");
        // One save, timed, to spread the kills over a few saves.
        const auto timed = Clock::now();
        waitFor(spawn({"open-save", target, pathA}, false, locked));
        const double saveSeconds = secondsSince(timed);
        const auto start = Clock::now();
        std::mt19937 rng(locked ? 2027 : 2028);
        std::uniform_int_distribution<int> delay(0, std::max(1, static_cast<int>(saveSeconds * 2.5e6)));
        int tornAfterKill = 0, tornAfterOpen = 0, leftAfterOpen = 0;
        for (int k = 0; k < cycles; ++k) {
            const pid_t pid = spawn({"save-loop", target, pathA, pathB}, true, locked);
            std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
            ::kill(pid, SIGKILL);
            waitFor(pid);
            const auto whole = [&] {
                const std::string now = readFile(target);
                return now == a || now == b;
            };
            tornAfterKill += !whole();
            waitFor(spawn({"open", target}, false, locked));
            if (!whole()) {
                ++tornAfterOpen;
                std::printf("  cycle %d: the file has neither text after the next open\n", k);
            }
            for (const std::string& place : {folder, cache + "/pomira"})
                if (fs::exists(place))
                    for (const auto& name : filesIn(place))
                        leftAfterOpen += name.ends_with(".redo") || name.ends_with(".redo-part");
        }
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        std::printf("kill -9 during in-place saves of a %.0f MB file %s: %d cycles, torn %d right after the kill, "
                    "torn %d after the next open; records left after an open %d; one save %.2f s; %.0f s\n",
                    size / 1e6, locked ? "in a folder that takes no new files" : "with a second name", cycles,
                    tornAfterKill, tornAfterOpen, leftAfterOpen, saveSeconds, secondsSince(start));
        ok = ok && tornAfterOpen == 0 && leftAfterOpen == 0;
        fs::remove_all(folder);
        fs::remove_all(cache);
    }
    fs::remove(pathA);
    fs::remove(pathB);
    return ok;
}

// `values` holds the names under the Settings key, not their data. A hive that parses but has no
// such key gives true with an empty set; one that does not parse gives false, also with an empty
// set.
struct HiveCheck {
    bool parses = false;
    std::set<QString> values;
};

HiveCheck readHive(const std::string& path)
{
    HiveCheck check;
    const auto parsed = pomira::RegFileFormat::parse(readFile(path));
    if (!parsed.ok())
        return check;
    check.parses = true;
    if (const pomira::RegistryKey* settings = parsed.root->find(u"Software\\Tarvix\\Pomira\\Settings"))
        for (const auto& value : settings->values())
            check.values.insert(value.first);
    return check;
}

// Counts the names containing ".tmp-" directly in the folder; hkcu.reg itself does not match.
size_t temporaries(const std::string& dir)
{
    size_t n = 0;
    for (const auto& name : filesIn(dir))
        n += name.find(".tmp-") != std::string::npos;
    return n;
}

bool runWriters(const std::string& hive, int copies, int closes)
{
    std::vector<pid_t> pids;
    for (int id = 0; id < copies; ++id)
        pids.push_back(spawnProgram(POMIRA_SETTINGS_WRITER, {hive, std::to_string(id), std::to_string(closes)}, false));
    bool ok = true;
    for (const pid_t pid : pids) {
        const int status = waitFor(pid);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return ok;
}

// Copies closing at once: every copy's own value of every close must be kept.
bool concurrentWriters(const std::string& dir, int copies, int closes)
{
    const std::string folder = dir + "/concurrent";
    // The folder is new and holds no hive yet, so the first closes of all copies also meet a
    // missing file.
    fs::create_directories(folder);
    const std::string hive = folder + "/hkcu.reg";
    const auto start = Clock::now();
    const bool exited = runWriters(hive, copies, closes);
    const double seconds = secondsSince(start);
    const HiveCheck check = readHive(hive);
    // A copy that wrote back a hive read before another's close would drop that close's value.
    // With 16 copies and 100 closes, the names Close0-0 to Close15-99 must all be there, 1600 in
    // all.
    int kept = 0;
    for (int id = 0; id < copies; ++id)
        for (int i = 0; i < closes; ++i)
            kept += check.values.count(QStringLiteral("Close%1-%2").arg(id).arg(i)) ? 1 : 0;
    const size_t left = temporaries(folder);
    std::printf("%d concurrent hive writers, %d closes each: %d of %d values kept, hive %s, all exited %s, "
                "%zu temporary files left; %.1f s\n",
                copies, closes, kept, copies * closes, check.parses ? "parses" : "DOES NOT PARSE",
                exited ? "cleanly" : "NOT cleanly", left, seconds);
    fs::remove_all(folder);
    return exited && check.parses && kept == copies * closes && left == 0;
}

// Copies that close until killed: after every round of kills the hive parses, and the next close
// removes what the killed ones left.
bool killHiveWriters(const std::string& dir, int rounds, int copies)
{
    const std::string folder = dir + "/killed";
    fs::create_directories(folder);
    const std::string hive = folder + "/hkcu.reg";
    std::mt19937 rng(60);
    std::uniform_int_distribution<int> delay(0, 40000);
    const auto start = Clock::now();
    int unparsable = 0, closeFailed = 0;
    size_t leftAfterKills = 0, mostAfterKills = 0, leftAfterClose = 0;
    for (int r = 0; r < rounds; ++r) {
        std::vector<pid_t> pids;
        for (int id = 0; id < copies; ++id)
            pids.push_back(spawnProgram(POMIRA_SETTINGS_WRITER, {hive, std::to_string(id), "0"}, true));
        std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
        for (const pid_t pid : pids)
            ::kill(pid, SIGKILL);
        for (const pid_t pid : pids)
            waitFor(pid);
        if (fs::exists(hive) && !readHive(hive).parses) {
            ++unparsable;
            std::printf("  round %d: the hive does not parse\n", r);
        }
        const size_t left = temporaries(folder);
        leftAfterKills += left;
        mostAfterKills = std::max(mostAfterKills, left);
        if (!runWriters(hive, 1, 1))
            ++closeFailed;
        leftAfterClose += temporaries(folder);
        if (!readHive(hive).parses)
            ++unparsable;
    }
    std::printf("%d kill rounds of %d hive writers: hive unparsable %d times, temporary files right after "
                "the kills %zu in all (at most %zu at once), after the next close %zu; next close failed %d "
                "times; %.1f s\n",
                rounds, copies, unparsable, leftAfterKills, mostAfterKills, leftAfterClose, closeFailed,
                secondsSince(start));
    fs::remove_all(folder);
    return unparsable == 0 && leftAfterClose == 0 && closeFailed == 0;
}

// Files of random bytes (CR LF the only line break, which a save keeps as it is) opened and saved
// in each code page must come back identical under cmp.
bool invalidByteRoundTrips(const std::string& dir, int files)
{
    std::mt19937 rng(10);
    int identical = 0, tried = 0;
    const auto start = Clock::now();
    for (int f = 0; f < files; ++f) {
        std::string bytes;
        const size_t size = 64 * 1024 << (f % 5);
        while (bytes.size() < size) {
            const auto b = static_cast<char>(rng() % 256);
            if (b == '\r' || b == '\n')
                bytes += "\r\n";
            else
                bytes += b;
        }
        // Sequences that are invalid in both code pages, and at the ends of the file.
        bytes.insert(0, "\xFF\xFE\x80");
        bytes += "\xED\xA0\x80\xC0\x80\x82";
        const std::string source = dir + "/source-" + std::to_string(f) + ".bin";
        writeFile(source, bytes);
        for (const auto kind : {CodePage::Kind::Utf8, CodePage::Kind::Cp932}) {
            const CodePage codePage(kind);
            const std::string saved = dir + "/saved.bin";
            TextDocument doc(codePage);
            DocumentFile file(doc);
            file.load(source);
            file.save(saved);
            ++tried;
            const std::string cmp = "cmp -s '" + source + "' '" + saved + "'";
            if (std::system(cmp.c_str()) == 0)
                ++identical;
            else
                std::printf("  file %d (%s) differs after a save\n", f, codePage.isCp932() ? "CP932" : "UTF-8");
            fs::remove(saved);
        }
        fs::remove(source);
    }
    std::printf("invalid-byte round trips: %d files in UTF-8 and CP932, %d of %d identical under cmp; %.1f s\n",
                files, identical, tried, secondsSince(start));
    return identical == tried;
}

int usage()
{
    std::fprintf(stderr, "usage: pomira-stress SCRATCH-FOLDER [--kills N] [--megabytes N] [--copies N] [--closes N] "
                         "[--rounds N] [--files N] [--only saves|inplace|writers|kills|bytes]\n");
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    self = fs::canonical("/proc/self/exe").string();
    try {
        if (argc == 5 && std::strcmp(argv[1], "save-loop") == 0)
            return saveLoop(argv[2], argv[3], argv[4]);
        if (argc == 3 && std::strcmp(argv[1], "open") == 0)
            return openFile(argv[2]);
        if (argc == 4 && std::strcmp(argv[1], "open-save") == 0) {
            const CodePage codePage(CodePage::Kind::Utf8);
            TextDocument doc(codePage);
            DocumentFile file(doc);
            file.load(argv[3]);
            file.save(argv[2]);
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
        return 1;
    }
    if (argc < 2 || argv[1][0] == '-')
        return usage();
    const std::string dir = fs::absolute(argv[1]).string();
    int kills = 340, megabytes = 50, copies = 16, closes = 100, rounds = 60, files = 10;
    std::string only;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (option == "--kills")
            kills = value;
        else if (option == "--megabytes")
            megabytes = value;
        else if (option == "--copies")
            copies = value;
        else if (option == "--closes")
            closes = value;
        else if (option == "--rounds")
            rounds = value;
        else if (option == "--files")
            files = value;
        else if (option == "--only")
            only = argv[i + 1];
        else
            return usage();
    }
    if (argc % 2 != 0)
        return usage();
    fs::create_directories(dir);
    if (!filesIn(dir).empty()) {
        std::fprintf(stderr, "pomira-stress: %s is not empty\n", dir.c_str());
        return 2;
    }
    // Notes of killed saves go to a cache folder of the run's own, never the user's.
    fs::create_directories(dir + "/cache");
    ::setenv("XDG_CACHE_HOME", (dir + "/cache").c_str(), 1);
    bool ok = true;
    try {
        if (only.empty() || only == "saves")
            ok = killDuringSaves(dir, kills, static_cast<size_t>(megabytes) * 1000 * 1000) && ok;
        if (only.empty() || only == "inplace")
            ok = killDuringInPlaceSaves(dir, kills, static_cast<size_t>(megabytes) * 1000 * 1000) && ok;
        if (only.empty() || only == "writers")
            ok = concurrentWriters(dir, copies, closes) && ok;
        if (only.empty() || only == "kills")
            ok = killHiveWriters(dir, rounds, copies) && ok;
        if (only.empty() || only == "bytes")
            ok = invalidByteRoundTrips(dir, files) && ok;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pomira-stress: %s\n", e.what());
        return 1;
    }
    fs::remove_all(dir + "/cache");
    std::fflush(stdout);
    return ok ? 0 : 1;
}
