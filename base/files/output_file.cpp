#include "base/files/output_file.h"

#include "base/problems/located_problem.h"

#if defined(_WIN32)
#include "base/files/output_file_windows.h"
#else
#include "base/files/output_file_posix.h"
#endif

namespace files {
namespace {

constexpr std::size_t kBuffered = 1 << 16;

}  // namespace

OutputFile::OutputFile(const std::string& path) : path_(path) { Resolve(); }

void OutputFile::Discard(State* state) { delete state; }

void OutputFile::Resolve() {
    state_.reset(new State(path_));
    identity_ = state_->identity;
}

void OutputFile::Write(std::string_view text) {
    // A large text (a whole mesh) goes out as it is, after what is buffered, rather than copied into
    // the buffer first.
    if (text.size() >= kBuffered) {
        if (!buffer_.empty()) Flush();
        return Put(text);
    }
    buffer_.append(text);
    // A stream may be watched as the run goes (a pipe, a terminal): it gets every piece at once.
    if (IsStream() || buffer_.size() >= kBuffered) Flush();
}

void OutputFile::Flush() {
    Put(buffer_);
    buffer_.clear();
}

void OutputFile::Complete() {
    Flush();
    state_->Complete();
}

void OutputFile::Place() { state_->Place(); }

void OutputFile::Commit() {
    Complete();
    Place();
}

void WriteWholeFile(const std::string& path, std::string_view text) {
    OutputFile out(path);
    out.Open();
    out.Write(text);
    out.Commit();
}

void CommitTogether(const std::vector<OutputFile*>& outputs) {
    for (const bool streams : {true, false})
        for (OutputFile* output : outputs)
            if (output->IsStream() == streams) output->Complete();
    std::string placed;
    for (OutputFile* output : outputs) {
        if (output->IsStream()) continue;
        try {
            output->Place();
        } catch (const problems::ProblemError& error) {
            if (placed.empty()) throw;
            problems::LocatedProblem problem = error.Problem();
            problem.message += " (already in place: " + placed + ")";
            throw problems::ProblemError(problem);
        }
        placed += (placed.empty() ? "" : ", ") + output->Path();
    }
}

}  // namespace files
