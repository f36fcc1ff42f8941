// A reader of the parts of a PE32 file that a loader uses to bind a DLL: the headers, the
// sections, the export and import tables and the base relocations. It reads the file as stored,
// so what it finds is what any Windows loader would find.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pe32 {

constexpr std::uint16_t kMachineI386 = 0x14c;
constexpr std::uint16_t kOptionalMagicPe32 = 0x10b;
constexpr std::uint16_t kCharacteristicDll = 0x2000;
constexpr std::uint32_t kSectionExecutable = 0x20000000;

struct Section {
    std::string name;
    std::uint32_t virtualAddress;
    std::uint32_t virtualSize;
    std::uint32_t rawOffset;
    std::uint32_t rawSize;
    std::uint32_t characteristics;

    bool executable() const { return (characteristics & kSectionExecutable) != 0; }
};

struct Export {
    std::string name;
    std::uint32_t rva;
};

struct Import {
    std::string name;  // empty when imported by ordinal
    std::optional<std::uint16_t> ordinal;
};

class PeImage {
public:
    // Throws std::runtime_error naming the file and what is wrong with it.
    static PeImage Read(const std::string& path);

    std::uint16_t machine() const { return machine_; }
    std::uint16_t optionalMagic() const { return optionalMagic_; }
    std::uint16_t characteristics() const { return characteristics_; }
    std::uint32_t imageBase() const { return imageBase_; }
    const std::vector<Section>& sections() const { return sections_; }
    const std::vector<Export>& exports() const { return exports_; }
    // Keyed by the DLL name as the file spells it.
    const std::map<std::string, std::vector<Import>>& imports() const { return imports_; }
    // Every address whose 32-bit word the loader rebases when it moves the image.
    const std::set<std::uint32_t>& relocatedWords() const { return relocated_; }

    const Section* sectionAt(std::uint32_t rva) const;
    std::uint32_t wordAt(std::uint32_t rva) const;
    std::string stringAt(std::uint32_t rva) const;
    // The section a stored address (image base + RVA) points into, if any.
    const Section* sectionOfAddress(std::uint32_t address) const;

private:
    explicit PeImage(std::string path, std::vector<unsigned char> bytes);

    std::uint32_t fileOffset(std::uint32_t rva, std::uint32_t length) const;
    std::uint16_t half(std::uint32_t offset) const;
    std::uint32_t word(std::uint32_t offset) const;
    [[noreturn]] void fail(const std::string& problem) const;

    void readHeaders();
    void readExports(std::uint32_t rva);
    void readImports(std::uint32_t rva);
    void readRelocations(std::uint32_t rva, std::uint32_t size);

    std::string path_;
    std::vector<unsigned char> bytes_;
    std::uint16_t machine_ = 0;
    std::uint16_t optionalMagic_ = 0;
    std::uint16_t characteristics_ = 0;
    std::uint32_t imageBase_ = 0;
    std::vector<Section> sections_;
    std::vector<Export> exports_;
    std::map<std::string, std::vector<Import>> imports_;
    std::set<std::uint32_t> relocated_;
};

}  // namespace pe32
