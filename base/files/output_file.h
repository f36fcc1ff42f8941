// Writing an output file so that nothing the user has is destroyed or followed where it should
// not be: the new content goes into a file that has no name (or a name nobody could have planted)
// beside the target, and only Place puts it in place, whole, in one rename. A symbolic link stays
// and the file it names is replaced (made, when the link dangles), unless it is one the system
// would not follow for this user (another user's link in a shared folder such as /tmp); a
// replaced file keeps its mode; a device or a pipe is written into, since there is nothing there
// to keep whole, and so is the file the program's own standard output or error writes to, through
// that stream, in order with what the program prints there. A pipe that nobody reads is refused
// rather than waited on.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace files {

// Which file a path leads to, so that two paths to one file are told apart from two files: the
// device and the file number; for a file still to be made, its folder's and its own name.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t number = 0;
    std::string name;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the existing regular file the path leads to, through links; nullopt for
// anything else (nothing there, a device, a pipe).
std::optional<FileIdentity> RegularFileIdentity(const std::string& path);
// The same for the file the program's standard input was opened on.
std::optional<FileIdentity> StandardInputIdentity();

class OutputFile {
public:
    // Finds where the path leads and checks that it can be written there, writing nothing.
    // Throws ProblemError naming the path.
    explicit OutputFile(const std::string& path);
    // Without Commit the target is as it was, and nothing is left beside it.
    ~OutputFile() = default;
    OutputFile(OutputFile&&) noexcept = default;
    OutputFile& operator=(OutputFile&&) noexcept = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& Path() const { return path_; }
    // A device, a pipe or a standard stream's file: no identity, since writing it twice destroys
    // nothing.
    bool IsStream() const { return !identity_; }
    // What the output will replace or make; nullopt for a stream.
    const std::optional<FileIdentity>& Identity() const { return identity_; }

    // Opens what the content goes into. Throws ProblemError.
    void Open();
    // A failure is kept, and reported by Complete.
    void Write(std::string_view text);
    // Writes out what is held and makes it lasting, so that only Place is left; a stream's content
    // is out for good once this returns. Throws ProblemError when it could not be written whole.
    void Complete();
    // Puts the completed content where the path leads, in one rename. Throws ProblemError.
    void Place();
    // Complete, then Place.
    void Commit();

private:
    // Each platform's own (output_file_posix.h, output_file_windows.h): where the content goes,
    // and how it is put in place, by Open, Put, Complete and Place.
    enum class Kind { Stream, NewFile, Replaced };
    struct State;
    static void Discard(State* state);
    void Resolve();
    void Put(std::string_view text);
    void Flush();

    std::string path_;
    std::optional<FileIdentity> identity_;
    std::string buffer_;
    std::unique_ptr<State, void (*)(State*)> state_{nullptr, Discard};
};

// One text as one output file, whole or not at all. Throws ProblemError.
void WriteWholeFile(const std::string& path, std::string_view text);

// Several outputs as one: every one is completed, the streams first (what they got cannot be
// taken back), and only once all are complete is each put in place, in the order given. Throws
// ProblemError naming the first that fails; when that is in putting one in place, the message
// also names those already put in place.
void CommitTogether(const std::vector<OutputFile*>& outputs);

}  // namespace files
