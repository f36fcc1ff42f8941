// The host program's files under attack: one row per way a user, or someone hostile, can hand it
// files. Each row runs ostrod-host in a folder of its own and checks the exit status, where the
// message says the problem is (FILE:LINE, or FILE where no line applies), and every file of the
// folder before and after: its bytes, its mode and whether it is a link and to what. Nothing is
// destroyed, nothing is followed where it should not be, bad input is exit 2 with nothing written.
// The rows about streams run under wine too and must give the same bytes as the native run.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/shell_word.h"
#include "tests/support/slurp.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::Slurp;

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kBadInput = 2;
constexpr int kKilled = 128 + 9;
constexpr mode_t kUmask = 022;
constexpr mode_t kNewFile = 0644;  // 0666 less the umask above
constexpr int kLongName = 5000;
constexpr int kDeepChain = 1500;  // deeper than the tree pane once read
constexpr const char* kNobody = "65534";
constexpr int kKilledFaces = 150'000;
// What a row that must not wait runs under: a run that waits all the same is killed, long after
// any run that does not wait has ended, even on a loaded machine.
const std::vector<std::string> kEndedIfItWaits{"timeout", "--signal=KILL", "300"};

// The mesh in the form the program writes, so that a run that changes nothing writes it again
// byte for byte.
constexpr const char* kMesh =
    "{\n  \"points\": [\n    [0.0, 0.0, 0.0],\n    [0.0, 1.0, 0.0],\n    [0.0, 2.0, 0.0]\n  ],\n"
    "  \"polygons\": [\n"
    "    {\"type\": \"BONE\", \"points\": [0, 1], \"tags\": {\"BONE\": \"Hip\"}},\n"
    "    {\"type\": \"BONE\", \"points\": [1, 2], \"tags\": {\"BONE\": \"Spine\"}}\n  ]\n}\n";
constexpr const char* kRows = "0\t1\tHip\t--\n1\t1\tSpine\t--\n\n";

// One entry of a folder as lstat sees it.
struct Entry {
    enum class Kind { File, Link, Folder, Other } kind = Kind::File;
    mode_t mode = kNewFile;
    std::string bytes;  // a file's content, a link's target
    bool operator==(const Entry&) const = default;
};
using Tree = std::map<std::string, Entry>;

// A row is named by its case in test output.
void PrintTo(const struct Row& row, std::ostream* out);

std::ostream& operator<<(std::ostream& out, const Entry& e) {
    static const char* kinds[] = {"file", "link", "folder", "other"};
    out << kinds[int(e.kind)] << " " << std::oct << e.mode << std::dec << " ";
    return out << (e.bytes.size() > 80 ? e.bytes.substr(0, 80) + "..." : e.bytes);
}

Entry File(std::string bytes, mode_t mode = kNewFile) { return {Entry::Kind::File, mode, std::move(bytes)}; }
Entry Link(std::string target) { return {Entry::Kind::Link, 0777, std::move(target)}; }

// A file whose bytes the row leaves to its own check.
constexpr const char* kAnyBytes = "(any bytes)";

// Every entry below the folder as lstat sees it: links are not followed, even in a loop.
void Walk(const fs::path& root, const fs::path& folder, Tree& tree) {
    std::vector<fs::path> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
    for (const fs::path& path : entries) {
        struct stat facts {};
        lstat(path.c_str(), &facts);
        Entry entry;
        entry.mode = facts.st_mode & 07777;
        if (S_ISLNK(facts.st_mode)) entry = Link(fs::read_symlink(path).string());
        else if (S_ISDIR(facts.st_mode)) entry.kind = Entry::Kind::Folder;
        else if (S_ISREG(facts.st_mode)) entry.bytes = Slurp(path);
        else entry.kind = Entry::Kind::Other;
        tree[path.lexically_relative(root).string()] = entry;
        if (entry.kind == Entry::Kind::Folder) Walk(root, path, tree);
    }
}

Tree Snapshot(const fs::path& folder) {
    Tree tree;
    Walk(folder, folder, tree);
    return tree;
}

// The entries that differ, one line each.
std::string Differences(const Tree& after, const Tree& expected) {
    std::ostringstream text;
    for (const auto& [name, entry] : after)
        if (!expected.contains(name)) text << "  made: " << name << ": " << entry << "\n";
        else if (!(expected.at(name) == entry))
            text << "  " << name << ": " << entry << "\n    expected: " << expected.at(name) << "\n";
    for (const auto& [name, entry] : expected)
        if (!after.contains(name)) text << "  missing: " << name << ": " << entry << "\n";
    return text.str();
}

// The case folder, as a row's set-up makes it.
class Folder {
public:
    explicit Folder(fs::path root) : root_(std::move(root)) {}
    const fs::path& Root() const { return root_; }
    void Write(const std::string& name, const std::string& bytes, mode_t mode = kNewFile) const {
        std::ofstream(root_ / name, std::ios::binary) << bytes;
        fs::permissions(root_ / name, fs::perms(mode));
    }
    void Link(const std::string& name, const std::string& target) const { fs::create_symlink(target, root_ / name); }
    void HardLink(const std::string& name, const std::string& target) const {
        fs::create_hard_link(root_ / target, root_ / name);
    }
    void MakeFolder(const std::string& name, mode_t mode = 0755) const {
        fs::create_directories(root_ / name);
        fs::permissions(root_ / name, fs::perms(mode));
    }
    // The entry itself, a link not followed, made another user's.
    void Own(const std::string& name, uid_t user) const { ASSERT_EQ(lchown((root_ / name).c_str(), user, user), 0); }
    void Pipe(const std::string& name) const { ASSERT_EQ(mkfifo((root_ / name).c_str(), 0644), 0); }

private:
    fs::path root_;
};

struct Outcome {
    int status = 0;
    std::string out, err;
};

enum class Where { Native, AlsoWine };
// Root passes every permission: a row about permissions runs as nobody. A row on a terminal runs
// in a pseudo-terminal of its own, where both streams are the terminal; a row on a typed
// terminal has standard input and output on one, its keys typed before it starts, and standard
// error caught as usual.
enum class As { Root, Nobody, OnABogusTerminal, OnATypedTerminal };

struct Row {
    const char* name;
    std::function<void(const Folder&)> setUp;
    std::vector<std::string> arguments;  // after the program; paths relative to the case folder
    int status;
    std::string said;  // a line of standard error begins with it; "" for none asked
    std::map<std::string, std::optional<Entry>> changed = {};  // what differs afterwards; nullopt: gone
    Where where = Where::Native;
    std::string out = "";  // standard output, when the row says what it is
    As as = As::Root;
    std::function<void(const Folder&, const Outcome&)> alsoCheck = nullptr;
    std::map<std::string, std::string> environment = {};  // over the test's own
    std::string keys = "";                                // typed, for As::OnATypedTerminal
    std::string input = "";                               // the file standard input reads; "" for none
    std::vector<std::string> wrap = {};                   // the command the program runs under (prlimit ...)
    bool copied = false;  // runs a copy of the program's folder, bin/ in the case folder
};

// The row with what `more` sets besides.
Row With(Row row, const std::function<void(Row&)>& more) {
    more(row);
    return row;
}

// The case's words joined by single underscores, as test names are.
std::string Identifier(const char* name) {
    std::string identifier;
    for (const char c : std::string(name)) {
        if (std::isalnum(static_cast<unsigned char>(c))) identifier += c;
        else if (!identifier.empty() && identifier.back() != '_') identifier += '_';
    }
    return identifier;
}

void PrintTo(const Row& row, std::ostream* out) { *out << Identifier(row.name); }

void MeshAnd(const Folder& f) { f.Write("m.json", kMesh); }

void ScriptOf(const Folder& f, const std::string& script) {
    MeshAnd(f);
    f.Write("s.script", script);
}

std::string Chain(int length) {
    std::string points = "[0, 0, 0]";
    std::string polygons;
    for (int i = 1; i <= length; ++i) {
        points += ", [0, " + std::to_string(i) + ", 0]";
        polygons += std::string(i > 1 ? ", " : "") + "{\"type\": \"BONE\", \"points\": [" + std::to_string(i - 1) +
                    ", " + std::to_string(i) + "]}";
    }
    return "{\"points\": [" + points + "], \"polygons\": [" + polygons + "]}";
}

const std::string kHuge =
    "{\"points\": [[0, 1.7e308, 0], [0, 1.7e308, 1], [0, -1.7e308, 0], [0, -1.7e308, 1]], \"polygons\": ["
    "{\"type\": \"BONE\", \"points\": [0, 1], \"tags\": {\"BONE\": \"Up\"}}, "
    "{\"type\": \"BONE\", \"points\": [2, 3], \"tags\": {\"BONE\": \"Down\"}}]}";

// A tag whose text holds escape sequences, a carriage return, a bell and a C1 control.
const std::string kEscapes =
    "{\"points\": [[0, 0, 0], [0, 1, 0]], \"polygons\": [{\"type\": \"BONE\", \"points\": [0, 1], \"tags\": "
    "{\"BONE\": \"a\\u001b[31mred\\r\\u0007x\\\\y\\u0085z\"}}]}";

// A name with a display code of every kind the terminal or a reader's eye would act on (a tab, C1
// controls, a bidirectional override, a line separator) and two characters that are kept as they
// are (a joiner, a no-break space).
const std::string kDisplayCodes =
    "{\"points\": [[0, 0, 0], [0, 1, 0]], \"polygons\": [{\"type\": \"BONE\", \"points\": [0, 1], \"tags\": "
    "{\"BONE\": \"a\\tb\\u0085c\\u202ed\\u2028e\\u200df\\u009fg\\u00a0h\"}}]}";
constexpr const char* kDisplayCodesShown = "a\\tb\\xC2\\x85c\\xE2\\x80\\xAEd\\xE2\\x80\\xA8e\u200Df\\xC2\\x9Fg\u00A0h";
// Renamed in the window to x, a right-to-left override, y.
constexpr const char* kOverride = "x\u202Ey";
constexpr const char* kOverrideShown = "x\\xE2\\x80\\xAEy";

std::string OneBoneNamed(const std::string& jsonName) {
    return "{\"points\": [[0, 0, 0], [0, 1, 0]], \"polygons\": [{\"type\": \"BONE\", \"points\": [0, 1], "
           "\"tags\": {\"BONE\": \"" +
           jsonName + "\"}}]}";
}

// Whether the text holds a byte outside printable ASCII but the newline.
bool AllPrintableAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '\n' || (c >= ' ' && c <= '~'); });
}

// kMesh with Hip renamed Arm, then given the weight map w.
constexpr const char* kRenamedAndWeighted =
    "{\n  \"points\": [\n    [0.0, 0.0, 0.0],\n    [0.0, 1.0, 0.0],\n    [0.0, 2.0, 0.0]\n  ],\n"
    "  \"polygons\": [\n"
    "    {\"type\": \"BONE\", \"points\": [0, 1], \"tags\": {\"BNWT\": \"w\", \"BONE\": \"Arm\", \"PART\": \"Arm\"}},\n"
    "    {\"type\": \"BONE\", \"points\": [1, 2], \"tags\": {\"BONE\": \"Spine\"}}\n  ]\n}\n";

// An edit, keys that a terminal sends for Alt with a letter, a paste, mouse reports in an encoding
// the window did not ask for and sequences it does not know, then another edit and q.
const std::string kHostileKeys = std::string("\r") + "Arm\r" +
                                 "\x1b"
                                 "d" +
                                 "\x1bx" + "\x1b[200~q\x1b[201~" + "\x1b[<0;3;3M\x1b[<0;3;3m" + "\x1b[?1049h" +
                                 "\x1b]0;title\x07" + "\x1b[99;99~" + "\t\r" + "w\r" + "q";

// The program's own folder: the program, its toolkit, the plug-in and the import module.
const fs::path kProgramFolder = fs::path(OSTROD_HOST).parent_path();
constexpr const char* kProgramFiles[] = {"ostrod-host", "libkxtools3.so", "OstrodTree.p", "ostrod-import.so"};
constexpr uid_t kOtherUser = 4321;
constexpr const char* kNoTmpfile = "OSTROD_NO_O_TMPFILE";
// One joint and its end site.
constexpr const char* kRig =
    "HIERARCHY\nROOT Hips\n{\n  OFFSET 0 0 0\n  CHANNELS 3 Xposition Yposition Zposition\n  End Site\n  {\n"
    "    OFFSET 0 1 0\n  }\n}\nMOTION\nFrames: 1\nFrame Time: 0.0333333\n0 0 0\n";

void PastTheSizeLimit(const Folder& f) { MeshAnd(f), f.Write("o.json", "old"), f.Write("o.svg", "old"); }

// Another user's link, in a folder anyone may write whose files stay their owners'.
void SharedLink(const Folder& f) {
    MeshAnd(f), f.Write("victim", "precious"), f.MakeFolder("shared", 01777), f.Link("shared/o.json", "../victim");
    f.Own("shared/o.json", kOtherUser);
}

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        // 1. Two paths to one file: refused before anything is read or written.
        {"1 --log naming the mesh",
         MeshAnd,
         {"m.json", "--log", "m.json"},
         kBadInput,
         "m.json: --log names the same file as MESH",
         {},
         Where::AlsoWine},
        {"1 --log naming the script",
         [](const Folder& f) { ScriptOf(f, "close\n"); },
         {"m.json", "--script", "s.script", "--log", "./s.script"},
         kBadInput,
         "./s.script: --log names the same file as --script"},
        {"1 --svg naming --out",
         [](const Folder& f) { MeshAnd(f), f.Write("o.json", "old"); },
         {"m.json", "--out", "o.json", "--svg", "o.json"},
         kBadInput,
         "o.json: --svg names the same file as --out",
         {},
         Where::AlsoWine},
        {"1 --svg a hard link of the mesh",
         [](const Folder& f) { MeshAnd(f), f.HardLink("h.json", "m.json"); },
         {"m.json", "--svg", "h.json"},
         kBadInput,
         "h.json: --svg names the same file as MESH"},
        {"1 --out a link to the script",
         [](const Folder& f) { ScriptOf(f, "close\n"), f.Link("o.json", "s.script"); },
         {"m.json", "--script", "s.script", "--out", "o.json"},
         kBadInput,
         "o.json: --out names the same file as --script"},
        {"1 --out and --log one new file",
         MeshAnd,
         {"m.json", "--out", "n.json", "--log", "./n.json"},
         kBadInput,
         "./n.json: --log names the same file as --out",
         {},
         Where::AlsoWine},
        {"1 --out the mesh itself saves in place",
         MeshAnd,
         {"m.json", "--out", "m.json"},
         kDone,
         "",
         {},
         Where::AlsoWine},
        {"1 devices may be named twice", MeshAnd, {"m.json", "--out", "/dev/null", "--log", "/dev/null"}, kDone, ""},
        // 2. Nothing planted beside the target is followed, and no temporary is left.
        {"2 links planted where temporaries were made",
         [](const Folder& f) {
             MeshAnd(f), f.Write("victim", "victim");
             for (const char* planted : {"o.json.tmp", ".o.json.tmp", "o.json.1.tmp", "o.json~"})
                 f.Link(planted, "victim");
         },
         {"m.json", "--out", "o.json"},
         kDone,
         "",
         {{"o.json", File(kMesh)}}},
        // 3. A link stays, and the file it names is replaced; a dangling one's target is made.
        {"3 --out a link",
         [](const Folder& f) { MeshAnd(f), f.Write("t.json", "old", 0600), f.Link("o.json", "t.json"); },
         {"m.json", "--out", "o.json"},
         kDone,
         "",
         {{"t.json", File(kMesh, 0600)}}},
        {"3 --out a link to a link in a folder",
         [](const Folder& f) {
             MeshAnd(f), f.MakeFolder("d"), f.Write("d/t.json", "old"), f.Link("d/l.json", "t.json"),
                 f.Link("o.json", "d/l.json");
         },
         {"m.json", "--out", "o.json"},
         kDone,
         "",
         {{"d/t.json", File(kMesh)}}},
        {"3 --out a dangling link",
         [](const Folder& f) { MeshAnd(f), f.Link("o.json", "made.json"); },
         {"m.json", "--out", "o.json"},
         kDone,
         "",
         {{"made.json", File(kMesh)}}},
        {"3 --out a loop of links",
         [](const Folder& f) { MeshAnd(f), f.Link("a", "b"), f.Link("b", "a"); },
         {"m.json", "--out", "a"},
         kBadInput,
         "a: a loop of symbolic links"},
        // 4. A replaced file keeps its mode; one the user may not write is not replaced.
        {"4 a 0600 file stays 0600",
         [](const Folder& f) { MeshAnd(f), f.Write("o.json", "old", 0600); },
         {"m.json", "--out", "o.json"},
         kDone,
         "",
         {{"o.json", File(kMesh, 0600)}}},
        {"4 a file the user may not write",
         [](const Folder& f) { MeshAnd(f), f.Write("o.json", "old", 0444), f.MakeFolder(".", 0777); },
         {"m.json", "--out", "o.json"},
         kBadInput,
         "o.json: permission denied",
         {},
         Where::Native,
         "",
         As::Nobody},
        // 5. Every output is made ready first: one that cannot be leaves the others unwritten.
        {"5 --svg in a missing folder",
         MeshAnd,
         {"m.json", "--out", "o.json", "--svg", "nodir/x.svg"},
         kBadInput,
         "nodir/x.svg: its folder nodir does not exist",
         {},
         Where::AlsoWine},
        // 6. An output that cannot be written whole is an error.
        {"6 --log on a full disk",
         MeshAnd,
         {"m.json", "--out", "o.json", "--log", "/dev/full"},
         kBadInput,
         "/dev/full: cannot be written: no space left on the device",
         {},
         Where::AlsoWine},
        // 7. Inputs that are no files: exit 2 in plain words.
        {"7 --script a folder",
         [](const Folder& f) { MeshAnd(f), f.MakeFolder("sdir"); },
         {"m.json", "--script", "sdir", "--out", "o.json"},
         kBadInput,
         "sdir: is a folder",
         {},
         Where::AlsoWine},
        {"7 --script a loop of links",
         [](const Folder& f) { MeshAnd(f), f.Link("a", "b"), f.Link("b", "a"); },
         {"m.json", "--script", "a"},
         kBadInput,
         "a: a loop of symbolic links"},
        {"7 --script a name too long",
         MeshAnd,
         {"m.json", "--script", std::string(kLongName, 's')},
         kBadInput,
         std::string(kLongName, 's') + ": the name is too long"},
        {"7 --script in a folder that may not be entered",
         [](const Folder& f) {
             MeshAnd(f), f.MakeFolder("locked"), f.Write("locked/s.script", "close\n");
             fs::permissions(f.Root() / "locked", fs::perms(0700));
         },
         {"m.json", "--script", "locked/s.script"},
         kBadInput,
         "locked/s.script: permission denied",
         {},
         Where::Native,
         "",
         As::Nobody},
        {"7 the mesh missing",
         [](const Folder&) {},
         {"none.json"},
         kBadInput,
         "none.json: no such file",
         {},
         Where::AlsoWine},
        // 8. A device that never ends is refused at once.
        {"8 /dev/zero as the mesh",
         [](const Folder&) {},
         {"/dev/zero", "--out", "o.json"},
         kBadInput,
         "/dev/zero:1: a NUL byte",
         {},
         Where::AlsoWine},
        {"8 /dev/zero as the script",
         MeshAnd,
         {"m.json", "--script", "/dev/zero"},
         kBadInput,
         "/dev/zero:1: a NUL byte",
         {},
         Where::AlsoWine},
        // 9. Lines as a person counts them; a key written twice is refused where it is written again.
        {"9 a mesh with a byte-order mark",
         [](const Folder& f) {
             f.Write(
                 "b.json",
                 "\xEF\xBB\xBF{\"points\": [[0, 0, 0]],\n\"polygons\": [{\"type\": \"BONE\", \"points\": [0, 5]}]}");
         },
         {"b.json"},
         kBadInput,
         "b.json:2: point index 5 is out of range",
         {},
         Where::AlsoWine},
        {"9 a mesh with no extension and two byte-order marks",
         [](const Folder& f) { f.Write("marked", "\xEF\xBB\xBF\xEF\xBB\xBF{\"points\": [], \"polygons\": []}"); },
         {"marked"},
         kBadInput,
         "marked:1: more than one byte-order mark: a file begins with one at most",
         {},
         Where::AlsoWine},
        {"9 a key written twice",
         [](const Folder& f) {
             f.Write("d.json",
                     "{\"points\": [[0, 0, 0]],\n\"polygons\": [\n{\"type\": \"BONE\", \"points\": [0],\n"
                     "\"type\": \"FACE\"}]}");
         },
         {"d.json"},
         kBadInput,
         "d.json:4: the key \"type\" is written twice",
         {},
         Where::AlsoWine},
        {"9 a tag written twice",
         [](const Folder& f) {
             f.Write("d.json",
                     "{\"points\": [[0, 0, 0]], \"polygons\": [{\"type\": \"BONE\", \"points\": [0], "
                     "\"tags\": {\"BONE\": \"a\",\n\n\"BONE\": \"b\"}}]}");
         },
         {"d.json"},
         kBadInput,
         "d.json:3: the key \"BONE\" is written twice"},
        {"9 a mesh with CR line ends",
         [](const Folder& f) { f.Write("c.json", "{\"points\": [[0, 0, 0]],\r\"polygons\": [\r\r{\"type\": 7}]}"); },
         {"c.json"},
         kBadInput,
         "c.json:4: a polygon's type must be four printable characters"},
        // 10. A script with a byte-order mark runs; a NUL in one is told whole.
        {"10 a script with a byte-order mark",
         [](const Folder& f) { ScriptOf(f, "\xEF\xBB\xBFrows\nclose\n"); },
         {"m.json", "--script", "s.script"},
         kDone,
         "",
         {},
         Where::AlsoWine,
         kRows},
        {"10 a NUL in a script",
         [](const Folder& f) { ScriptOf(f, std::string("rows\nro\0ws\n", 11)); },
         {"m.json", "--script", "s.script", "--out", "o.json"},
         kBadInput,
         "s.script:2: a NUL byte",
         {},
         Where::AlsoWine},
        {"10 a script with CR line ends",
         [](const Folder& f) { ScriptOf(f, "rows\r\rclick 9\r"); },
         {"m.json", "--script", "s.script"},
         kBadInput,
         "s.script:3: no row 9",
         {},
         Where::AlsoWine,
         kRows},
        // 11. Where no line applies, FILE: problem.
        {"11 an option's problem",
         MeshAnd,
         {"m.json", "--fail-toolkit"},
         kBadInput,
         "ostrod-host: --fail-toolkit",
         {},
         Where::AlsoWine},
        // 12. A move to a point no number can hold is a host fault; the picture holds numbers only.
        {"12 an attach beyond the largest double",
         [](const Folder& f) { f.Write("h.json", kHuge), f.Write("s.script", "drag \"Up\" onto \"Down\"\n"); },
         {"h.json", "--script", "s.script", "--out", "o.json", "--svg", "o.svg"},
         kFailed,
         "ostrod-host: host fault: edit #1: movePoint of point",
         {},
         Where::AlsoWine},
        {"12 a picture of coordinates near the largest double",
         [](const Folder& f) { f.Write("h.json", kHuge); },
         {"h.json", "--svg", "o.svg"},
         kDone,
         "",
         {{"o.svg", File(kAnyBytes)}},
         Where::AlsoWine,
         "",
         As::Root,
         [](const Folder& f, const Outcome&) {
             const std::string svg = Slurp(f.Root() / "o.svg");
             EXPECT_NE(svg.find("<line"), std::string::npos);
             for (const char* bad : {"nan", "inf"}) EXPECT_EQ(svg.find(bad), std::string::npos) << bad << "\n" << svg;
         }},
        // 13. -0 reads back as -0; an index written -0 is told what is wrong with it.
        {"13 -0 as a coordinate",
         [](const Folder& f) { f.Write("z.json", "{\"points\": [[-0, 0, -0.0]], \"polygons\": []}"); },
         {"z.json", "--out", "o.json"},
         kDone,
         "",
         {{"o.json", File("{\n  \"points\": [\n    [-0.0, 0.0, -0.0]\n  ],\n  \"polygons\": []\n}\n")}},
         Where::AlsoWine},
        {"13 -0 as a point index",
         [](const Folder& f) {
             f.Write("z.json", "{\"points\": [[0, 0, 0]],\n\"polygons\": [{\"type\": \"BONE\", \"points\": [-0]}]}");
         },
         {"z.json"},
         kBadInput,
         "z.json:2: point index -0 is negative"},
        // 14. Control characters never reach the terminal as codes.
        {"14 control characters in rows, print and messages",
         [](const Folder& f) { f.Write("e.json", kEscapes), f.Write("s.script", "rows\nclick \"\x1b[2J\"\n"); },
         {"e.json", "--script", "s.script"},
         kBadInput,
         "s.script:2: no row named \"\\e[2J\"",
         {},
         Where::AlsoWine,
         "0\t1\ta\\e[31mred\\r\\x07x\\\\y\\xC2\\x85z\t--\n\n"},
        // 15. A terminal that cannot be used is found before anything runs.
        {"15 TERM=bogus with --out",
         MeshAnd,
         {"m.json", "--out", "o.json"},
         kBadInput,
         "ostrod-host: the terminal cannot be used: TERM=bogus",
         {},
         Where::Native,
         "",
         As::OnABogusTerminal},
        // 16. Under wine, devices work as outputs (and the streams are the bytes of the native run).
        {"16 --out /dev/null",
         MeshAnd,
         {"m.json", "--out", "/dev/null", "--svg", "/dev/null"},
         kDone,
         "",
         {},
         Where::AlsoWine},
        // 17. Numbers are plain positive decimals; commands left over are placed at the first one.
        {"17 --refuse-edit with an empty item",
         MeshAnd,
         {"m.json", "--refuse-edit", "1,,2", "--out", "o.json"},
         kBadInput,
         "ostrod-host: --refuse-edit: \"\" in \"1,,2\"",
         {},
         Where::AlsoWine},
        {"17 --fail-toolkit in hexadecimal",
         MeshAnd,
         {"m.json", "--fail-toolkit", "0x10"},
         kBadInput,
         "ostrod-host: --fail-toolkit: \"0x10\"",
         {},
         Where::AlsoWine},
        {"17 commands left over",
         [](const Folder& f) { ScriptOf(f, "# first\n\nclose\nrows\nrows\n"); },
         {"m.json", "--script", "s.script"},
         kDone,
         "s.script:4: 2 script command(s) left over",
         {},
         Where::AlsoWine},
        // 18. The tree pane reads rows of any depth.
        {"18 rows nested 1500 deep",
         [](const Folder& f) { f.Write("c.json", Chain(kDeepChain)), f.Write("s.script", "rows\n"); },
         {"c.json", "--script", "s.script"},
         kDone,
         "",
         {},
         Where::AlsoWine,
         "",
         As::Root,
         [](const Folder&, const Outcome& run) {
             EXPECT_NE(run.out.find("\n" + std::to_string(kDeepChain - 1) + "\t1\tBone " + std::to_string(kDeepChain)),
                       std::string::npos);
         }},
        // 19. No key costs an edit: a sequence is read whole, and one the window does not know is
        // dropped, never taken for Esc (which closes the window) and keys.
        {"19 Alt keys, a paste, mouse reports and unknown sequences between two edits",
         MeshAnd,
         {"m.json", "--out", "o.json"},
         kDone,
         "",
         {{"o.json", File(kRenamedAndWeighted)}},
         Where::Native,
         "",
         As::OnATypedTerminal,
         nullptr,
         {{"TERM", "screen"}},
         kHostileKeys},
        // 20. One rule for display codes, in every text meant for people and scripts: the log, rows,
        // print, messages and the picture's titles.
        {"20 display codes in the log, rows, print, messages and the picture",
         [](const Folder& f) {
             f.Write("e.json", kDisplayCodes);
             f.Write("s.script", std::string("rows\ndouble-click 0 0\ntype \"") + kOverride +
                                     "\"\npress OK\ndrag 0 onto 0\nprint\n");
         },
         {"e.json", "--script", "s.script", "--log", "l.txt", "--svg", "p.svg"},
         kDone,
         std::string("s.script:5: the drop was refused: \"") + kOverrideShown + "\" was dropped onto itself",
         {{"l.txt", File(kAnyBytes)}, {"p.svg", File(kAnyBytes)}},
         Where::AlsoWine,
         "",
         As::Root,
         [](const Folder& f, const Outcome& run) {
             EXPECT_EQ(run.out.substr(0, run.out.find("+-")), std::string("0\t1\t") + kDisplayCodesShown + "\t--\n\n");
             EXPECT_NE(run.out.find(std::string("|  ") + kOverrideShown + " "), std::string::npos) << run.out;
             const std::string log = Slurp(f.Root() / "l.txt");
             EXPECT_NE(log.find(std::string("BONE -> \"") + kDisplayCodesShown + "\"\n"), std::string::npos) << log;
             EXPECT_NE(log.find(std::string("BONE \"") + kOverrideShown + "\"\n"), std::string::npos) << log;
             const std::string svg = Slurp(f.Root() / "p.svg");
             EXPECT_NE(svg.find(std::string(">") + kOverrideShown + "</text>"), std::string::npos) << svg;
             for (const std::string& text : {run.out, run.err, log, svg})
                 for (const char* raw : {"\u202E", "\u2028", "\u0085", "\u009F", "\t--"})
                     EXPECT_EQ(text.find(raw == std::string("\t--") ? "b\t" : raw), std::string::npos) << text;
         }},
        // 21. Outside a UTF-8 locale, what people read is ASCII: "ě2J" would be CSI 2 J to an 8-bit
        // terminal. Rows are the scripts': the same in every locale.
        {"21 a name beyond ASCII outside a UTF-8 locale",
         [](const Folder& f) {
             f.Write("n.json", OneBoneNamed("\\u011b2J"));
             f.Write("s.script", "rows\nprint\ndrag 0 onto 0\n");
         },
         {"n.json", "--script", "s.script"},
         kDone,
         "s.script:3: the drop was refused: \"\\xC4\\x9B2J\" was dropped onto itself",
         {},
         Where::AlsoWine,
         "",
         As::Root,
         [](const Folder&, const Outcome& run) {
             EXPECT_EQ(run.out.substr(0, run.out.find("+-")), "0\t1\t\u011b2J\t--\n\n");
             const std::string drawn = run.out.substr(run.out.find("+-"));
             EXPECT_NE(drawn.find("\\xC4\\x9B2J"), std::string::npos) << drawn;
             EXPECT_TRUE(AllPrintableAscii(drawn)) << drawn;
             EXPECT_TRUE(AllPrintableAscii(run.err)) << run.err;
         },
         {{"LC_ALL", "C"}}},
        // 22. A name cut to its column keeps every escape whole.
        {"22 a name of escapes cut to its column",
         [](const Folder& f) {
             std::string bells;
             for (int at = 0; at < 40; ++at) bells += "\\u0007";
             f.Write("b.json", OneBoneNamed(bells));
             f.Write("s.script", "print\n");
         },
         {"b.json", "--script", "s.script"},
         kDone,
         "",
         {},
         Where::AlsoWine,
         "",
         As::Root,
         [](const Folder&, const Outcome& run) {
             const std::regex whole(std::string(R"(\|  (\\x07)+)") + "\u2026" + R"((\\x07)+ )");
             EXPECT_TRUE(std::regex_search(run.out, whole)) << run.out;
         }},
        // 23. Outputs go in together: one that cannot be written leaves every other as it was.
        With({"23 --out and --svg past the file size limit",
              PastTheSizeLimit,
              {"m.json", "--out", "o.json", "--svg", "o.svg"},
              kBadInput,
              "o.svg: cannot be written: larger than the file size limit"},
             [](Row& r) { r.wrap = {"prlimit", "--fsize=1024"}; }),
        With({"23 --out and --svg past the file size limit without O_TMPFILE",
              PastTheSizeLimit,
              {"m.json", "--out", "o.json", "--svg", "o.svg", "--log", "l.txt"},
              kBadInput,
              "o.svg: cannot be written: larger than the file size limit"},
             [](Row& r) {
                 r.wrap = {"prlimit", "--fsize=1024"};
                 r.environment = {{kNoTmpfile, "1"}};
             }),
        With({"23 every output without O_TMPFILE",
              PastTheSizeLimit,
              {"m.json", "--out", "o.json", "--svg", "o.svg", "--log", "l.txt"},
              kDone,
              "",
              {{"o.json", File(kMesh)}, {"o.svg", File(kAnyBytes)}, {"l.txt", File(kAnyBytes)}}},
             [](Row& r) { r.environment = {{kNoTmpfile, "1"}}; }),
        // 24. Standard input is one of the run's files, by every name.
        With({"24 --out the script read from standard input",
              [](const Folder& f) { ScriptOf(f, "close\n"); },
              {"m.json", "--script", "-", "--out", "s.script"},
              kBadInput,
              "s.script: --out names the same file as --script (-)"},
             [](Row& r) { r.input = "s.script"; }),
        With({"24 --svg the mesh read from standard input",
              [](const Folder& f) { ScriptOf(f, "close\n"); },
              {"-", "--script", "s.script", "--svg", "m.json"},
              kBadInput,
              "m.json: --svg names the same file as MESH (-)"},
             [](Row& r) { r.input = "m.json"; }),
        With({"24 --out /dev/fd/0",
              [](const Folder& f) { MeshAnd(f), f.Write("in.txt", "kept"); },
              {"m.json", "--out", "/dev/fd/0"},
              kBadInput,
              "/dev/fd/0: --out names the same file as standard input (-)"},
             [](Row& r) { r.input = "in.txt"; }),
        With({"24 --svg /proc/self/fd/0",
              [](const Folder& f) { MeshAnd(f), f.Write("in.txt", "kept"); },
              {"m.json", "--svg", "/proc/self/fd/0"},
              kBadInput,
              "/proc/self/fd/0: --svg names the same file as standard input (-)"},
             [](Row& r) { r.input = "in.txt"; }),
        With({"24 --out /dev/stdin with the script on standard input",
              [](const Folder& f) { ScriptOf(f, "close\n"); },
              {"m.json", "--script", "-", "--out", "/dev/stdin"},
              kBadInput,
              "/dev/stdin: --out names the same file as --script (-)"},
             [](Row& r) { r.input = "s.script"; }),
        // 25. The module, the program, its libraries and its import module are never outputs.
        {"25 --svg the module",
         [](const Folder& f) { MeshAnd(f), f.Write("mod.p", Slurp(kProgramFolder / "OstrodTree.p")); },
         {"m.json", "--module", "mod.p", "--svg", "mod.p"},
         kBadInput,
         "mod.p: --svg names the same file as --module (mod.p)"},
        With({"25 --svg the program", MeshAnd, {"m.json", "--svg", "bin/ostrod-host"}, kBadInput,
              "bin/ostrod-host: --svg names the same file as a file of the program"},
             [](Row& r) { r.copied = true; }),
        With({"25 --out the toolkit beside the program", MeshAnd, {"m.json", "--out", "bin/libkxtools3.so"},
              kBadInput, "bin/libkxtools3.so: --out names the same file as a file of the program"},
             [](Row& r) { r.copied = true; }),
        With({"25 --log the import module", MeshAnd, {"m.json", "--log", "bin/ostrod-import.so"}, kBadInput,
              "bin/ostrod-import.so: --log names the same file as the import module"},
             [](Row& r) { r.copied = true; }),
        // 26. A link is followed as the system would follow it.
        {"26 another user's link in a shared folder",
         SharedLink,
         {"m.json", "--out", "shared/o.json"},
         kBadInput,
         "shared/o.json: a symbolic link that another user made in the shared folder shared: not followed, as the "
         "system does not follow it"},
        {"26 the shared folder owner's link",
         [](const Folder& f) { SharedLink(f), f.Own("shared", kOtherUser); },
         {"m.json", "--out", "shared/o.json"},
         kDone,
         "",
         {{"victim", File(kMesh)}}},
        // 27. Nothing waits: a pipe nobody reads, a module or an import module that is no regular
        // file. A run that waited all the same is ended at a generous limit, so that the row fails
        // rather than the test waiting for ever.
        With({"27 --out a pipe nobody reads", [](const Folder& f) { MeshAnd(f), f.Pipe("o.fifo"); },
              {"m.json", "--out", "o.fifo"}, kBadInput, "o.fifo: a pipe that nobody reads: refused rather than waited on"},
             [](Row& r) { r.wrap = kEndedIfItWaits; }),
        // Refused before anything else is read: the mesh here would be refused too.
        With({"27 --module a pipe nobody writes",
              [](const Folder& f) { f.Write("m.json", "{"), f.Pipe("mod.fifo"); },
              {"m.json", "--module", "mod.fifo"},
              kBadInput,
              "mod.fifo: cannot load the module: not a regular file"},
             [](Row& r) { r.wrap = kEndedIfItWaits; }),
        With({"27 a pipe in the import module's place",
              [](const Folder& f) {
                  f.Write("rig.bvh", kRig);
                  fs::remove(f.Root() / "bin/ostrod-import.so");
                  f.Pipe("bin/ostrod-import.so");
              },
              {"rig.bvh"},
              kBadInput,
              "{folder}/bin/ostrod-import.so: cannot load the import module: not a regular file; it opens every "
              "model file other than mesh JSON"},
             [](Row& r) { r.copied = true, r.wrap = kEndedIfItWaits; }),
        With({"27 a loop of links in the import module's place",
              [](const Folder& f) {
                  f.Write("rig.bvh", kRig);
                  fs::remove(f.Root() / "bin/ostrod-import.so");
                  f.Link("bin/ostrod-import.so", "ostrod-import.so");
              },
              {"rig.bvh"},
              kBadInput,
              "{folder}/bin/ostrod-import.so: cannot load the import module: a loop of symbolic links; it opens "
              "every model file other than mesh JSON"},
             [](Row& r) { r.copied = true; }),
    };
    return rows;
}

// Whether a user who is neither the owner nor in the group can reach and run the program: every
// folder on the way may be entered by others.
bool OthersMayRun(const fs::path& program) {
    for (fs::path folder = program.parent_path(); !folder.empty() && folder != folder.root_path();
         folder = folder.parent_path())
        if ((fs::status(folder).permissions() & fs::perms::others_exec) == fs::perms::none) return false;
    return true;
}

class HostFiles : public test_support::TestFolder, public testing::WithParamInterface<Row> {
protected:
    HostFiles() : TestFolder("reliability-host-files") {}
    static void SetUpTestSuite() { umask(kUmask); }

    // The row's folder for one run, inside the test's own, which another user may enter.
    Folder Prepare(const std::string& how) {
        const fs::path root = folder_ / how;
        fs::create_directories(root);
        fs::permissions(folder_, fs::perms(0777));
        Folder folder(root);
        if (GetParam().copied) {
            fs::create_directory(root / "bin");
            for (const char* file : kProgramFiles) fs::copy_file(kProgramFolder / file, root / "bin" / file);
        }
        GetParam().setUp(folder);
        return folder;
    }

    static Outcome Run(const Folder& folder, std::vector<std::string> program, As as) {
        const Row& row = GetParam();
        if (row.copied && program == std::vector<std::string>{OSTROD_HOST})
            program = {(folder.Root() / "bin/ostrod-host").string()};
        std::vector<std::string> argv = row.wrap;
        if (as == As::Nobody)
            argv = {"setpriv", std::string("--reuid=") + kNobody, std::string("--regid=") + kNobody, "--clear-groups"};
        argv.insert(argv.end(), program.begin(), program.end());
        argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
        if (as == As::OnABogusTerminal) {
            std::string command;
            for (const std::string& word : argv) command += test_support::ShellWord(word) + " ";
            argv = {"env", "TERM=bogus", "script", "--quiet", "--return", "--command", command, "/dev/null"};
        }
        const test_support::Program what{.argv = argv,
                                         .inputFile = row.input.empty() ? fs::path() : folder.Root() / row.input,
                                         .folder = folder.Root(),
                                         .environment = row.environment};
        const test_support::Outcome run = as == As::OnATypedTerminal
                                              ? test_support::RunOnTerminal(what, {.keys = row.keys})
                                              : test_support::RunProgram(what);
        return Outcome{run.status, as == As::OnATypedTerminal ? "" : run.out, run.err};
    }

    // The status, the message's place and every file, before and after.
    static void Check(const Folder& folder, const Tree& before, const Outcome& run) {
        const Row& row = GetParam();
        EXPECT_EQ(run.status, row.status) << run.err;
        // On a terminal both streams are the terminal's, and its lines end in CRLF.
        const bool terminal = row.as == As::OnABogusTerminal;
        const std::string said = terminal ? run.out : run.err;
        if (!row.said.empty()) {
            std::string wanted = row.said;
            if (const std::size_t at = wanted.find("{folder}"); at != std::string::npos)
                wanted.replace(at, 8, folder.Root().string());
            EXPECT_TRUE(("\n" + said).find("\n" + wanted) != std::string::npos)
                << "no line beginning " << wanted << " in:\n"
                << said;
        }
        if (!terminal && (!row.out.empty() || row.status == kBadInput)) {
            EXPECT_EQ(run.out, row.out);
        }
        const Tree after = Snapshot(folder.Root());
        Tree expected = before;
        for (const auto& [name, entry] : row.changed) {
            if (!entry) expected.erase(name);
            else expected[name] = *entry;
            if (entry && entry->bytes == kAnyBytes && after.contains(name)) expected[name].bytes = after.at(name).bytes;
        }
        EXPECT_EQ(after, expected) << "the files differ from what the row expects:\n" << Differences(after, expected);
        if (row.alsoCheck) row.alsoCheck(folder, run);
    }
};

TEST_P(HostFiles, NativeRun) {
    if (GetParam().as == As::Nobody && geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    if (GetParam().as == As::Nobody && !OthersMayRun(OSTROD_HOST))
        GTEST_SKIP() << "another user cannot reach " << OSTROD_HOST;
    const Folder folder = Prepare("native");
    const Tree before = Snapshot(folder.Root());
    Check(folder, before, Run(folder, {OSTROD_HOST}, GetParam().as));
}

// Every wine run uses the prefix under build/, quietly. False when there is no win32 build.
bool WineReady() {
    setenv("WINEPREFIX", OSTROD_WINEPREFIX, 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    return fs::exists(OSTROD_WIN32_HOST);
}

// The PE32 host program on the same files: the same status, the same bytes on both streams, the
// same files afterwards.
class HostFilesUnderWine : public HostFiles {};

TEST_P(HostFilesUnderWine, AsNatively) {
    if (!WineReady()) GTEST_SKIP() << OSTROD_WIN32_HOST << " is missing: no win32 build (./run test builds it)";
    const Folder native = Prepare("native");
    const Outcome nativeRun = Run(native, {OSTROD_HOST}, As::Root);
    const Folder wine = Prepare("wine");
    const Tree before = Snapshot(wine.Root());
    const Outcome wineRun = Run(wine, {"wine", OSTROD_WIN32_HOST}, As::Root);
    Check(wine, before, wineRun);
    EXPECT_EQ(wineRun.status, nativeRun.status);
    EXPECT_EQ(wineRun.out, nativeRun.out) << "standard output differs from the native run's";
    EXPECT_EQ(wineRun.err, nativeRun.err) << "standard error differs from the native run's";
}

// The rows about streams, run under wine as well.
std::vector<Row> WineRows() {
    std::vector<Row> rows;
    for (const Row& row : Rows())
        if (row.where == Where::AlsoWine) rows.push_back(row);
    return rows;
}

std::string RowName(const testing::TestParamInfo<Row>& row) { return Identifier(row.param.name); }

INSTANTIATE_TEST_SUITE_P(Rows, HostFiles, testing::ValuesIn(Rows()), RowName);
INSTANTIATE_TEST_SUITE_P(Rows, HostFilesUnderWine, testing::ValuesIn(WineRows()), RowName);

// A file that standard output writes to, named again as --log: written into through standard
// output, the rows and the log both there, natively and under wine alike. (Under wine /dev/stdout
// names the wine server's own standard output, so the file is named as it is.)
TEST(HostFilesStandardOutput, AnOutputThatIsItsFileGetsTheLogAndTheRowsUnderWineAsNatively) {
    if (!WineReady()) GTEST_SKIP() << OSTROD_WIN32_HOST << " is missing: no win32 build (./run test builds it)";
    const test_support::ScratchFolder folder("reliability-host-standard-output");
    const fs::path& root = folder.Root();
    std::ofstream(root / "m.json") << kMesh;
    std::ofstream(root / "s.script") << "rows\nclick 0\nrows\n";
    const std::vector<std::string> arguments{"m.json", "--script", "s.script", "--log"};
    std::vector<std::string> apart{OSTROD_HOST};
    apart.insert(apart.end(), arguments.begin(), arguments.end());
    apart.push_back("log.txt");
    const test_support::Outcome reference = test_support::RunProgram({.argv = apart, .folder = root});
    ASSERT_EQ(reference.status, kDone) << reference.err;
    const std::string log = Slurp(root / "log.txt");
    ASSERT_NE(log.find("endEdit"), std::string::npos) << log;
    std::map<std::string, std::string> written;
    for (const std::vector<std::string>& program :
         {std::vector<std::string>{OSTROD_HOST}, std::vector<std::string>{"wine", OSTROD_WIN32_HOST}}) {
        std::vector<std::string> argv{"bash", "-c", "exec \"$@\" > o.txt", "bash"};
        argv.insert(argv.end(), program.begin(), program.end());
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        argv.push_back("o.txt");
        const test_support::Outcome run = test_support::RunProgram({.argv = argv, .folder = root});
        EXPECT_EQ(run.status, kDone) << program.back() << ": " << run.err;
        written[program.front()] = Slurp(root / "o.txt");
    }
    const std::string& native = written[OSTROD_HOST];
    EXPECT_EQ(native.size(), reference.out.size() + log.size());
    EXPECT_TRUE(native.starts_with("beginEdit") && native.find(kRows) != std::string::npos) << native;
    EXPECT_EQ(written["wine"], native) << "under wine the file differs from the native run's";
}

// A copy of the program's folder runs its own libraries, not those of the folder it was built in:
// the loader names every library it starts, and the toolkit, the plug-in and the import module are
// each the copy's.
TEST(HostFilesCopied, RunsItsOwnLibraries) {
    const test_support::ScratchFolder folder("reliability-host-copied");
    const fs::path bin = folder.Root() / "bin";
    fs::create_directory(bin);
    for (const char* file : kProgramFiles) fs::copy_file(kProgramFolder / file, bin / file);
    folder.Write("rig.bvh", kRig);
    folder.Write("s.script", "rows\nclose\n");
    const test_support::Outcome run =
        test_support::RunProgram({.argv = {(bin / "ostrod-host").string(), "rig.bvh", "--script", "s.script"},
                                  .folder = folder.Root(),
                                  .environment = {{"LD_DEBUG", "libs"}}});
    ASSERT_EQ(run.status, kDone) << run.err;
    EXPECT_EQ(run.out, "0\t1\tHips\t--\n\n");
    for (const char* file : {"libkxtools3.so", "OstrodTree.p", "ostrod-import.so"}) {
        SCOPED_TRACE(file);
        EXPECT_NE(run.err.find("calling init: " + (bin / file).string()), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find((kProgramFolder / file).string()), std::string::npos) << run.err;
    }
}

// The mesh written by a run that is killed at any moment: the old file or the new one, whole,
// and nothing else in the folder.
// Faces enough to take the writing a while, with one Ostrod.
std::string Large(int faces) {
    std::string points = "[0, 0, 0], [0, 1, 0]";
    std::string polygons = "{\"type\": \"BONE\", \"points\": [0, 1]}";
    for (int i = 2; i < faces + 2; ++i) {
        points += ", [" + std::to_string(i) + ".5, 0.25, 1e-3]";
        polygons += ", {\"type\": \"FACE\", \"points\": [0, 1, " + std::to_string(i) + "]}";
    }
    return "{\"points\": [" + points + "], \"polygons\": [" + polygons + "]}";
}

// The folder's names, sorted.
std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct Ending {
    const char* signal;
    std::map<std::string, std::string> environment;
    bool mayLeaveTemporary;  // only SIGKILL, and only where there is no O_TMPFILE
};

// At every moment, the old file or the new one, whole; beside it nothing, but where the file
// system has no O_TMPFILE a SIGKILL while the output is written leaves the temporary it was
// writing (.o.json.N.tmp), which no signal the program can catch does.
TEST(HostFilesKilled, LeavesTheOldFileOrTheNewAndNoTemporaryBehind) {
    const test_support::ScratchFolder folder("reliability-host-killed");
    const fs::path& root = folder.Root();
    std::ofstream(root / "m.json") << Large(kKilledFaces);
    const std::string old = "old";
    const Ending endings[] = {
        {"KILL", {}, false}, {"TERM", {{kNoTmpfile, "1"}}, false}, {"KILL", {{kNoTmpfile, "1"}}, true}};
    for (const Ending& ending : endings) {
        for (const char* after : {"0.05", "0.2", "0.5", "1", "2", "4"}) {
            SCOPED_TRACE(std::string(ending.signal) + (ending.environment.empty() ? "" : " without O_TMPFILE") +
                         " after " + after + " s");
            std::ofstream(root / "o.json") << old;
            const test_support::Outcome run =
                test_support::RunProgram({.argv = {"timeout", "--preserve-status", "-s", ending.signal, after,
                                                   OSTROD_HOST, "m.json", "--out", "o.json"},
                                          .folder = root,
                                          .environment = ending.environment});
            std::vector<std::string> names = NamesIn(root);
            if (ending.mayLeaveTemporary && names.size() == 3 && names[0].starts_with(".o.json.") &&
                names[0].ends_with(".tmp")) {
                fs::remove(root / names[0]);
                names.erase(names.begin());
            }
            EXPECT_EQ(names, (std::vector<std::string>{"m.json", "o.json"}));
            const std::string written = Slurp(root / "o.json");
            if (run.status == kDone) continue;
            EXPECT_TRUE(run.status == kKilled || run.status == test_support::kSignalStatusBase + SIGTERM) << run.err;
            EXPECT_TRUE(written == old || written.ends_with("]\n}\n")) << written.substr(0, 40);
        }
    }
}

// Standard input that never ends is refused once it passes the limit, never read without end.
TEST(HostFilesUnending, ScriptOnStandardInputIsCutAtTheLimit) {
    // The writer is told by a failed write, not by a signal, that the program stopped reading.
    std::signal(SIGPIPE, SIG_IGN);
    const test_support::ScratchFolder folder("reliability-host-unending");
    const fs::path& root = folder.Root();
    std::ofstream(root / "m.json") << kMesh;
    ASSERT_EQ(mkfifo((root / "endless").c_str(), 0600), 0);
    std::thread writer([&] {
        const int fd = open((root / "endless").c_str(), O_WRONLY);
        const std::string lines(1 << 16, '\n');
        while (write(fd, lines.data(), lines.size()) > 0) {}
        close(fd);
    });
    const test_support::Outcome run =
        test_support::RunProgram({.argv = {OSTROD_HOST, "m.json", "--script", "-", "--out", "o.json"},
                                  .inputFile = root / "endless",
                                  .folder = root});
    writer.join();
    EXPECT_EQ(run.status, kBadInput);
    EXPECT_EQ(run.err, "<stdin>: larger than 1 GiB: not read further\n");
    EXPECT_FALSE(fs::exists(root / "o.json"));
}

}  // namespace
