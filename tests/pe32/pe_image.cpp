/*
 * Parses a PE32 image held in memory into its sections, exports, imports and relocated words, all
 * during construction. The headers come first, because fileOffset() needs the section table to
 * turn an RVA into a file position and the directory readers depend on it. Header fields are read
 * by file offset through half() and word(), table contents by RVA through wordAt() and stringAt().
 * Reads beyond the stored bytes end in an exception, so a constructed object has been parsed to
 * the end, except that an image with another optional magic keeps empty tables.
 */
#include "tests/pe32/pe_image.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace pe32 {
namespace {

constexpr std::uint32_t kDosNewHeaderOffset = 0x3c;
constexpr std::uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr std::uint32_t kCoffHeaderSize = 20;
constexpr std::uint32_t kSectionHeaderSize = 40;
constexpr std::uint32_t kSectionNameSize = 8;
// This and the next two offsets count from the start of the optional header and hold for PE32
// only; the 64-bit layout places these fields elsewhere.
constexpr std::uint32_t kImageBaseOffset = 28;
constexpr std::uint32_t kDirectoryCountOffset = 92;
constexpr std::uint32_t kDirectoriesOffset = 96;
constexpr std::uint32_t kDirectoryExport = 0;
constexpr std::uint32_t kDirectoryImport = 1;
constexpr std::uint32_t kDirectoryRelocation = 5;
constexpr std::uint32_t kImportDescriptorSize = 20;
constexpr std::uint32_t kImportByOrdinal = 0x80000000u;
constexpr std::uint32_t kRelocationBlockHeader = 8;
constexpr std::uint16_t kRelocationHighLow = 3;

}  // namespace

PeImage PeImage::Read(const std::string& path) {
    // Binary mode matters on Windows, where text mode would translate line endings and shift every
    // later offset.
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error(path + ": cannot be opened");
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return PeImage(path, std::move(bytes));
}

PeImage::PeImage(std::string path, std::vector<unsigned char> bytes)
    : path_(std::move(path)), bytes_(std::move(bytes)) {
    readHeaders();
}

// Does not return, so callers may go on to use what they have just checked, as fileOffset() does
// with its section pointer.
void PeImage::fail(const std::string& problem) const { throw std::runtime_error(path_ + ": " + problem); }

std::uint16_t PeImage::half(std::uint32_t offset) const {
    // Subtracting after the first comparison avoids the wrap that offset + 2 could have. In a file
    // of 100 bytes, offset 98 passes and 99 fails.
    if (offset > bytes_.size() || bytes_.size() - offset < 2) fail("truncated at byte " + std::to_string(offset));
    return static_cast<std::uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
}

std::uint32_t PeImage::word(std::uint32_t offset) const {
    // The upper half is widened to unsigned before the shift; as a promoted int, a value of 0x8000
    // or more would shift into the sign bit.
    return half(offset) | static_cast<std::uint32_t>(half(offset + 2)) << 16;
}

const Section* PeImage::sectionAt(std::uint32_t rva) const {
    for (const Section& section : sections_) {
        // Either size may be the larger: zero-filled data has no stored bytes, and stored data is
        // padded to the file's alignment.
        const std::uint32_t extent = std::max(section.virtualSize, section.rawSize);
        if (rva >= section.virtualAddress && rva - section.virtualAddress < extent) return &section;
    }
    return nullptr;
}

const Section* PeImage::sectionOfAddress(std::uint32_t address) const {
    // An address below the base would wrap in the subtraction and could land in a section by
    // chance.
    return address < imageBase_ ? nullptr : sectionAt(address - imageBase_);
}

std::uint32_t PeImage::fileOffset(std::uint32_t rva, std::uint32_t length) const {
    const Section* section = sectionAt(rva);
    if (section == nullptr) fail("address " + std::to_string(rva) + " lies in no section");
    const std::uint32_t inside = rva - section->virtualAddress;
    // An RVA can lie in a section and yet have no bytes in the file: with a virtual size of 0x300
    // and a raw size of 0x200, offset 0x250 is refused. The whole length must fit in the same
    // section's stored part.
    if (inside > section->rawSize || section->rawSize - inside < length) {
        fail("address " + std::to_string(rva) + " is not stored in the file (section " + section->name + ")");
    }
    return section->rawOffset + inside;
}

std::uint32_t PeImage::wordAt(std::uint32_t rva) const { return word(fileOffset(rva, 4)); }

std::string PeImage::stringAt(std::uint32_t rva) const {
    std::string text;
    // The offset is looked up again for each byte, so the walk follows the section table and a
    // string that runs out of stored data raises an error.
    for (std::uint32_t offset = fileOffset(rva, 1); bytes_.at(offset) != 0; offset = fileOffset(++rva, 1)) {
        text.push_back(static_cast<char>(bytes_[offset]));
    }
    return text;
}

void PeImage::readHeaders() {
    const std::uint32_t pe = word(kDosNewHeaderOffset);
    if (word(pe) != kPeSignature) fail("no PE signature");
    const std::uint32_t coff = pe + 4;
    machine_ = half(coff);
    // The COFF header: machine, section count at 2, optional header size at 16, flags at 18.
    const std::uint16_t sectionCount = half(coff + 2);
    const std::uint16_t optionalSize = half(coff + 16);
    characteristics_ = half(coff + 18);
    const std::uint32_t optional = coff + kCoffHeaderSize;
    optionalMagic_ = half(optional);
    if (optionalMagic_ != kOptionalMagicPe32) return;  // not PE32: the tests say so, nothing more to read
    imageBase_ = word(optional + kImageBaseOffset);
    // The section table follows the optional header at its declared size. With the signature at
    // 0x80, the COFF header is at 0x84 and the optional header at 0x98; a size of 0xe0 puts the
    // table at 0x178.
    for (std::uint32_t i = 0, at = optional + optionalSize; i < sectionCount; ++i, at += kSectionHeaderSize) {
        std::string name;
        // A name that fills all eight bytes has no terminator, hence the limit as well as the zero
        // check.
        for (std::uint32_t c = 0; c < kSectionNameSize && bytes_.at(at + c) != 0; ++c)
            name.push_back(static_cast<char>(bytes_[at + c]));
        // Header words: virtual size at 8, virtual address 12, raw size 16, raw offset 20, flags 36.
        sections_.push_back({name, word(at + 12), word(at + 8), word(at + 20), word(at + 16), word(at + 36)});
    }
    const std::uint32_t directoryCount = word(optional + kDirectoryCountOffset);
    // Each directory is an RVA (field 0) and a size (field 4). An index beyond the declared count
    // reads as 0, which the callers below take as absent.
    auto directory = [&](std::uint32_t index, std::uint32_t field) {
        return index < directoryCount ? word(optional + kDirectoriesOffset + 8 * index + field) : 0;
    };
    if (const std::uint32_t rva = directory(kDirectoryExport, 0)) readExports(rva);
    if (const std::uint32_t rva = directory(kDirectoryImport, 0)) readImports(rva);
    if (const std::uint32_t rva = directory(kDirectoryRelocation, 0))
        readRelocations(rva, directory(kDirectoryRelocation, 4));
}

void PeImage::readExports(std::uint32_t rva) {
    // The directory's words from byte 24: name count, then the function, name and ordinal tables.
    const std::uint32_t nameCount = wordAt(rva + 24);
    const std::uint32_t functions = wordAt(rva + 28);
    const std::uint32_t names = wordAt(rva + 32);
    const std::uint32_t ordinals = wordAt(rva + 36);
    for (std::uint32_t i = 0; i < nameCount; ++i) {
        // Name i pairs with ordinal entry i, a 16-bit index into the function table rather than i
        // itself. Functions exported without a name are not collected.
        const std::uint16_t index = half(fileOffset(ordinals + 2 * i, 2));
        exports_.push_back({stringAt(wordAt(names + 4 * i)), wordAt(functions + 4 * index)});
    }
}

void PeImage::readImports(std::uint32_t rva) {
    for (std::uint32_t at = rva;; at += kImportDescriptorSize) {
        // A descriptor: lookup table at 0, DLL name at 12, address table at 16.
        const std::uint32_t lookup = wordAt(at);
        const std::uint32_t name = wordAt(at + 12);
        const std::uint32_t thunks = wordAt(at + 16);
        // The list carries no count here; a descriptor with these three fields zero ends it.
        if (lookup == 0 && name == 0 && thunks == 0) return;
        // A DLL with several descriptors gets one list, appended to in file order.
        std::vector<Import>& imports = imports_[stringAt(name)];
        // The lookup table stays as linked; the address table may have been bound in place.
        for (std::uint32_t entry = lookup != 0 ? lookup : thunks;; entry += 4) {
            const std::uint32_t thunk = wordAt(entry);
            if (thunk == 0) break;
            if (thunk & kImportByOrdinal) {
                // The low 16 bits are the ordinal: 0x80000011 is stored as 17 with an empty name.
                imports.push_back({"", static_cast<std::uint16_t>(thunk)});
            } else {
                imports.push_back({stringAt(thunk + 2), std::nullopt});  // after the two-byte hint
            }
        }
    }
}

void PeImage::readRelocations(std::uint32_t rva, std::uint32_t size) {
    for (std::uint32_t block = rva; block < rva + size;) {
        const std::uint32_t page = wordAt(block);
        const std::uint32_t blockSize = wordAt(block + 4);
        // The size includes the 8-byte header, so a smaller one is malformed, and a size of 0
        // would keep the outer loop on the same block forever.
        if (blockSize < kRelocationBlockHeader) fail("relocation block of " + std::to_string(blockSize) + " bytes");
        for (std::uint32_t entry = kRelocationBlockHeader; entry + 2 <= blockSize; entry += 2) {
            const std::uint16_t value = half(fileOffset(block + entry, 2));
            // The top four bits are the type and the low twelve the offset in the page: on page
            // 0x3000, entry 0x3024 is type 3 and marks RVA 0x3024. Other types, such as the zero
            // entries used as padding, are passed over.
            if (value >> 12 == kRelocationHighLow) relocated_.insert(page + (value & 0xfff));
        }
        block += blockSize;
    }
}

}  // namespace pe32
