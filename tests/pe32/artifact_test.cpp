// The shipped module file, as the win32 build leaves it: a PE32 DLL for i386 whose only export is
// the module record, whose only outside names are the toolkit's 55 and the system runtime's, and
// whose record, read straight from the file, holds the values the host checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/pe32/pe_image.h"
#include "tests/support/process.h"

namespace {

using pe32::PeImage;

// These values are written out here instead of taken from the module's own header, so a changed
// constant there fails the record test.
constexpr std::uint32_t kSyncNumber = 0x04121994u;
constexpr std::uint32_t kModuleVersion = 3;
constexpr std::uint32_t kPlatformCode = 0x300u;
constexpr std::size_t kToolkitNameCount = 55;
// 102400 bytes; the size test compares with less-than, so a file of exactly this size fails.
constexpr std::uintmax_t kMostArtifactBytes = std::uintmax_t{100} * 1024;
constexpr std::uint32_t kWordSize = 4;
// An entry is 4 words of 4 bytes, so entry 1 starts 16 bytes into the list.
constexpr std::uint32_t kServerEntryWords = 4;
// The words of the record and of a server entry, in their order.
enum RecordWordIndex : std::uint32_t { kSync, kVersion, kPlatform, kStartup, kShutdown, kServers };
enum ServerWordIndex : std::uint32_t { kServerClass, kServerName, kActivation, kFourthWord };
constexpr char kRecordName[] = "_mod_descrip";
constexpr char kToolkitDll[] = "kxtools3.dll";
// What the module may take from Windows itself: the kernel and the C runtime, nothing of GCC's.
const std::set<std::string> kSystemDlls = {"kernel32.dll", "msvcrt.dll"};
// Matched as parts of a lowered DLL name, so a version suffix does not matter, but these must stay
// in lower case.
const char* const kCompilerRuntimeDlls[] = {"libgcc", "libstdc++", "libwinpthread"};

// Windows ignores case in DLL names, so callers lower them before comparing. The lambda takes
// unsigned char because std::tolower is undefined for negative values.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The names under EXPORTS of a module-definition file, comments and blank lines left out.
std::multiset<std::string> DefNames(const std::string& path) {
    // A file that cannot be opened gives an empty set, which the caller's count check then
    // reports.
    std::ifstream def(path);
    std::multiset<std::string> names;
    bool exports = false;
    for (std::string line; std::getline(def, line);) {
        // Without a semicolon find returns npos, and erase would throw on it; min turns it into
        // the line's length, where erase removes nothing.
        line.erase(std::min(line.find(';'), line.size()));
        // On a line of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole
        // line goes. Leading blanks stay, so a name must start in the first column to match an
        // import.
        line.erase(line.find_last_not_of(" \t\r") + 1);
        if (line.empty()) continue;
        if (line == "EXPORTS") {
            exports = true;
        } else if (exports) {
            names.insert(line);
        }
    }
    return names;
}

// The result points into the image's own table and is valid only as long as the image; null means
// no such DLL is imported.
const std::vector<pe32::Import>* ImportsFrom(const PeImage& image, const std::string& dll) {
    for (const auto& [name, imports] : image.imports()) {
        if (Lower(name) == Lower(dll)) return &imports;
    }
    return nullptr;
}

class Artifact : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp with image still null, and gtest then leaves the test body
        // out.
        if (!std::filesystem::exists(OSTROD_ARTIFACT))
            GTEST_SKIP() << OSTROD_ARTIFACT << " is missing: no win32 build (./run test builds it)";
        image = std::make_unique<PeImage>(PeImage::Read(OSTROD_ARTIFACT));
    }

    // The word of the record or its server list at the given index, as stored in the file.
    std::uint32_t RecordWord(std::uint32_t index) const { return image->wordAt(recordRva() + kWordSize * index); }
    // The first export is taken to be the record; at() throws when there is none, where [] would
    // be undefined.
    std::uint32_t recordRva() const { return image->exports().at(0).rva; }
    // The record stores a full address, while wordAt takes an RVA. With an image base of
    // 0x10000000, a stored 0x10003020 becomes 0x3020.
    std::uint32_t serversRva() const { return RecordWord(kServers) - image->imageBase(); }
    std::uint32_t ServerWord(std::uint32_t entry, std::uint32_t index) const {
        // Entry 1, word 2 lies at 4 * (4 * 1 + 2) = 24 bytes from the list's start.
        return image->wordAt(serversRva() + kWordSize * (kServerEntryWords * entry + index));
    }
    bool PointsIntoCode(std::uint32_t address) const {
        const pe32::Section* section = image->sectionOfAddress(address);
        return section != nullptr && section->executable();
    }

    std::unique_ptr<PeImage> image;
};

TEST_F(Artifact, IsA32BitDllForI386) {
    EXPECT_EQ(image->machine(), pe32::kMachineI386);
    EXPECT_EQ(image->optionalMagic(), pe32::kOptionalMagicPe32);
    EXPECT_NE(image->characteristics() & pe32::kCharacteristicDll, 0) << "not a DLL";
}

TEST_F(Artifact, ExportsTheModuleRecordAndNothingElse) {
    // Fatal, because the lines below index the first export.
    ASSERT_EQ(image->exports().size(), 1u);
    EXPECT_EQ(image->exports()[0].name, kRecordName);
    const pe32::Section* section = image->sectionAt(recordRva());
    ASSERT_NE(section, nullptr);
    EXPECT_FALSE(section->executable()) << "the record is data, found in " << section->name;
}

TEST_F(Artifact, ImportsTheToolkitsListedNamesByName) {
    const std::multiset<std::string> listed = DefNames(OSTROD_TOOLKIT_DEF);
    ASSERT_EQ(listed.size(), kToolkitNameCount) << OSTROD_TOOLKIT_DEF << " has changed";
    const std::vector<pe32::Import>* imports = ImportsFrom(*image, kToolkitDll);
    ASSERT_NE(imports, nullptr) << "nothing is imported from " << kToolkitDll;
    // A multiset ignores the order of the imports but still counts a name listed twice.
    std::multiset<std::string> imported;
    for (const pe32::Import& import : *imports) {
        // The message is evaluated only on failure, when the ordinal is known to be present.
        EXPECT_FALSE(import.ordinal.has_value()) << "an import by ordinal " << *import.ordinal;
        imported.insert(import.name);
    }
    EXPECT_EQ(imported, listed);
}

TEST_F(Artifact, TakesNothingElseButKernelAndCRuntime) {
    for (const auto& [dll, imports] : image->imports()) {
        // The list of system DLLs would refuse these too; this loop names the likely cause in its
        // message.
        for (const char* runtime : kCompilerRuntimeDlls) {
            EXPECT_EQ(Lower(dll).find(runtime), std::string::npos) << "needs the compiler's runtime " << dll;
        }
        if (Lower(dll) == kToolkitDll) continue;
        EXPECT_TRUE(kSystemDlls.contains(Lower(dll))) << "imports from " << dll;
    }
}

TEST_F(Artifact, RecordHoldsTheHostsConstants) {
    EXPECT_EQ(RecordWord(kSync), kSyncNumber);
    EXPECT_EQ(RecordWord(kVersion), kModuleVersion);
    EXPECT_EQ(RecordWord(kPlatform), kPlatformCode);
    EXPECT_TRUE(PointsIntoCode(RecordWord(kStartup))) << "startup";
    EXPECT_TRUE(PointsIntoCode(RecordWord(kShutdown))) << "shutdown";
    EXPECT_NE(image->sectionOfAddress(RecordWord(kServers)), nullptr) << "the server list is outside the image";
}

TEST_F(Artifact, ServerListHoldsTheOneCommandThenTheEnd) {
    // Fatal, because the server words below are read through this pointer.
    ASSERT_NE(image->sectionOfAddress(RecordWord(kServers)), nullptr);
    EXPECT_EQ(image->stringAt(ServerWord(0, kServerClass) - image->imageBase()), "CommandSequence");
    EXPECT_EQ(image->stringAt(ServerWord(0, kServerName) - image->imageBase()), "OstrodTree");
    EXPECT_TRUE(PointsIntoCode(ServerWord(0, kActivation))) << "activation";
    EXPECT_EQ(ServerWord(0, kFourthWord), 0u);
    // The list has no stored count, so the end is an entry whose four words are all zero.
    for (std::uint32_t word = 0; word < kServerEntryWords; ++word)
        EXPECT_EQ(ServerWord(1, word), 0u) << "word " << word;
}

// The DLL may be loaded anywhere (dynamic base), so every pointer the host reads must be rebased.
TEST_F(Artifact, EveryPointerTheHostReadsIsRebased) {
    // These are the places of the pointers, not their values: in the record, bytes 12, 16 and 20;
    // in the first server entry, bytes 0, 4 and 8.
    const std::uint32_t pointers[] = {recordRva() + kWordSize * kStartup,     recordRva() + kWordSize * kShutdown,
                                      recordRva() + kWordSize * kServers,     serversRva() + kWordSize * kServerClass,
                                      serversRva() + kWordSize * kServerName, serversRva() + kWordSize * kActivation};
    for (std::uint32_t rva : pointers) EXPECT_TRUE(image->relocatedWords().contains(rva)) << "word at RVA " << rva;
}

TEST_F(Artifact, StaysSmall) {
    const std::uintmax_t size = std::filesystem::file_size(OSTROD_ARTIFACT);
    std::cout << OSTROD_ARTIFACT << ": " << size << " bytes\n";
    RecordProperty("bytes", std::to_string(size));
    EXPECT_LT(size, kMostArtifactBytes);
}

// binutils reads the same machine and import tables as our reader: a check on the reader itself.
TEST_F(Artifact, BinutilsAgreesOnMachineAndImports) {
    const test_support::Outcome run = test_support::RunProgram({.argv = {OSTROD_OBJDUMP, "-p", OSTROD_ARTIFACT}});
    const std::regex dllLine(R"(^\s*DLL Name: (\S+)$)");
    const std::regex memberLine(R"(^\s+[0-9a-f]+\s+[0-9]+\s+(\S+)$)");
    std::map<std::string, std::vector<std::string>> listed;
    const std::string& listing = run.out;
    std::vector<std::string>* members = nullptr;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        line.erase(line.find_last_not_of('\r') + 1);
        std::smatch match;
        if (std::regex_match(line, match, dllLine)) {
            // Indexing creates the DLL's entry even if no member follows. The pointer stays good
            // as more DLLs are added, since a std::map does not move its elements.
            members = &listed[match[1]];
        } else if (line.starts_with("There is an export table")) {
            // Stops collecting here, so that rows of later tables that happen to fit the member
            // pattern are not taken for imports.
            members = nullptr;
        } else if (members != nullptr && std::regex_match(line, match, memberLine)) {
            members->push_back(match[1]);
        }
    }
    EXPECT_NE(listing.find("file format pei-i386"), std::string::npos) << listing << run.err;
    std::map<std::string, std::vector<std::string>> read;
    for (const auto& [name, imports] : image->imports()) {
        for (const pe32::Import& import : imports) read[name].push_back(import.name);
    }
    // The names sit in vectors, so their order within a DLL must agree as well as the DLL's
    // spelling.
    EXPECT_EQ(listed, read);
}

}  // namespace
