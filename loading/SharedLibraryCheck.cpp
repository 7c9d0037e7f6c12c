/*
 * Checks that a file is an ELF shared library for this machine and that the parts it points to lie
 * within it. It returns a sentence on the first problem found, or an empty string when there is
 * none. It reads the ELF header and compares class, byte order and machine with those of the
 * build. It checks that the program and section header tables fit in the file. It then reads the
 * program headers and checks that each loadable or dynamic segment's file bytes fit too.
 */
#include "SharedLibraryCheck.h"

#include <elf.h>
#include <link.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

namespace selvane {
namespace {

using Header = ElfW(Ehdr);
using ProgramHeader = ElfW(Phdr);

#if defined(__x86_64__)
constexpr int kMachine = EM_X86_64;
#elif defined(__i386__)
constexpr int kMachine = EM_386;
#elif defined(__aarch64__)
constexpr int kMachine = EM_AARCH64;
#elif defined(__arm__)
constexpr int kMachine = EM_ARM;
#elif defined(__riscv)
constexpr int kMachine = EM_RISCV;
#else
// With -1 the machine field is not compared.
constexpr int kMachine = -1; // not checked
#endif

// Class and byte order follow the build: a 64-bit little-endian build wants ELFCLASS64 and
// ELFDATA2LSB.
constexpr unsigned char kClass = sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kByteOrder = ELFDATA2LSB;
#else
constexpr unsigned char kByteOrder = ELFDATA2MSB;
#endif

// Whether [offset, offset + count × size) lies inside a file of `fileSize`
// bytes, without overflowing.
bool inside(uint64_t offset, uint64_t count, uint64_t size, uint64_t fileSize)
{
    // Refuses a product that would wrap: a count of 2^33 at a size of 2^32 exceeds UINT64_MAX.
    if (size != 0 && count > UINT64_MAX / size)
        return false;
    const uint64_t length = count * size;
    // Subtracting only after offset <= fileSize keeps fileSize - offset from wrapping. Offset 100
    // with length 0 in a 100-byte file counts as inside.
    return offset <= fileSize && length <= fileSize - offset;
}

std::string truncated(uint64_t fileSize, uint64_t needed)
{
    return "it is damaged or cut short: it has " + std::to_string(fileSize) +
           " bytes, its contents reach to byte " + std::to_string(needed);
}

} // namespace

std::string sharedLibraryProblem(const std::filesystem::path &path)
{
    std::error_code error;
    const uint64_t fileSize = std::filesystem::file_size(path, error);
    if (error)
        return "cannot read it: " + error.message();
    std::ifstream in(path, std::ios::binary);
    Header header{};
    if (!in.read(reinterpret_cast<char *>(&header), sizeof header))
        return fileSize < sizeof header ? "it is too short to be a shared library (" +
                                              std::to_string(fileSize) + " bytes)"
                                        : "cannot read it";
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return "it is not a shared library (no ELF header)";
    if (header.e_ident[EI_CLASS] != kClass || header.e_ident[EI_DATA] != kByteOrder ||
        (kMachine >= 0 && header.e_machine != kMachine))
        return "it is a library for another kind of machine";
    if (header.e_type != ET_DYN)
        return "it is not a shared library (ELF type " + std::to_string(header.e_type) + ")";
    // An entry size other than this platform's program header would misread the table loaded
    // below.
    if (header.e_phentsize != sizeof(ProgramHeader) || header.e_phnum == 0)
        return "it is not a loadable shared library (no program headers)";
    if (!inside(header.e_phoff, header.e_phnum, header.e_phentsize, fileSize))
        return truncated(fileSize, header.e_phoff + uint64_t{header.e_phnum} * header.e_phentsize);
    // A section header offset of zero means there is no section table, so it is not checked.
    if (header.e_shoff != 0 &&
        !inside(header.e_shoff, header.e_shnum, header.e_shentsize, fileSize))
        return truncated(fileSize, header.e_shoff + uint64_t{header.e_shnum} * header.e_shentsize);

    std::vector<ProgramHeader> segments(header.e_phnum);
    in.seekg(static_cast<std::streamoff>(header.e_phoff));
    if (!in.read(reinterpret_cast<char *>(segments.data()),
                 static_cast<std::streamsize>(segments.size() * sizeof(ProgramHeader))))
        return "cannot read it";
    for (const ProgramHeader &segment : segments) {
        // Only segments the loader maps or reads for dynamic linking are checked; other kinds,
        // such as notes, are skipped.
        if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC)
            continue;
        if (!inside(segment.p_offset, 1, segment.p_filesz, fileSize))
            return truncated(fileSize, segment.p_offset + segment.p_filesz);
    }
    // An empty string means no problem was found.
    return {};
}

} // namespace selvane
