// Failure checkpoints and the injected failure.
//
// Checkpoints are a stack of frames. CkptBeginBuf pushes one and hands out its jump buffer;
// CkptArm records a release in the top frame; CkptEnd pops it and the armed objects simply stay.
// A raised failure runs the top frame's releases, newest first, forgets them, marks the frame
// raised and jumps to its buffer. CkptPropogate then either pops the frame (the construction gives
// up) or keeps it, empty, so that the construction can run its body again under the same buffer.
//
// The only failures this toolkit raises are the injected ones: the driver names the k-th failable
// operations from now, and each of them raises before it does anything.
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include "standins/kxtools3/model.h"

namespace kx::detail {
namespace {

struct Release {
    CkptRelease release;
    void* object;
    std::int32_t size;
};

struct Frame {
    std::jmp_buf buffer;
    std::vector<Release> releases;
    bool raised = false;
    int pumpDepth = 0;  // the pump depth the frame was opened at
};

struct Failures {
    std::set<long> failAt;  // the counts at which a failure is raised; each is gone once raised
    long counted = 0;
    bool raised = false;
    bool retry = false;
};

// Frames are held by pointer: a jump buffer handed out must not move when the stack grows.
std::vector<std::unique_ptr<Frame>>& Frames() {
    static std::vector<std::unique_ptr<Frame>> frames;
    return frames;
}

// Frames popped, kept for the next ones: a window opens a checkpoint for every node it builds.
std::vector<std::unique_ptr<Frame>>& SpareFrames() {
    static std::vector<std::unique_ptr<Frame>> spare;
    return spare;
}

void PopFrame() {
    std::unique_ptr<Frame> frame = std::move(Frames().back());
    Frames().pop_back();
    frame->releases.clear();
    frame->raised = false;
    SpareFrames().push_back(std::move(frame));
}

Failures& Injected() {
    static Failures failures;
    return failures;
}

// Runs the top frame's releases, newest first, and answers its buffer. The releases are moved out
// first: a release may itself call into the toolkit (WObjDestroy).
std::jmp_buf* UnwindTopFrame(const char* operation) {
    if (Frames().empty()) Fatal("%s raised a failure with no checkpoint open", operation);
    Frame& frame = *Frames().back();
    if (PumpDepth() > frame.pumpDepth)
        Fatal("%s raised a failure whose checkpoint lies outside the input pump it runs in", operation);
    std::vector<Release> releases = std::move(frame.releases);
    frame.releases.clear();
    frame.raised = true;
    for (auto it = releases.rbegin(); it != releases.rend(); ++it) it->release(it->object, it->size);
    return &frame.buffer;
}

}  // namespace

// Jumps to the top frame. Nothing with a destructor may be alive in this frame at the jump.
void RaiseFailure(const char* operation) {
    std::jmp_buf* buffer = UnwindTopFrame(operation);
    std::longjmp(*buffer, 1);
}

void Fatal(const char* format, ...) {
    std::fputs("kxtools3: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::abort();
}

int& PumpDepth() {
    static int depth = 0;
    return depth;
}

void CountFailable(const char* operation) {
    Failures& failures = Injected();
    ++failures.counted;
    if (failures.failAt.erase(failures.counted) == 0) return;
    failures.raised = true;
    RaiseFailure(operation);
}

void ResetCheckpoints() {
    Frames().clear();
    SpareFrames().clear();
    Injected() = Failures{};
    PumpDepth() = 0;
}

}  // namespace kx::detail

namespace kx {

void SetFailAt(long k) { SetFailAtEach(&k, 1); }

void SetFailAtEach(const long* ks, int count) {
    detail::Failures& failures = detail::Injected();
    failures.failAt.clear();
    for (int i = 0; i < count; ++i) {
        if (ks[i] > 0) failures.failAt.insert(ks[i]);
    }
    failures.counted = 0;
    failures.raised = false;
}

long FailableCount() { return detail::Injected().counted; }
bool FailureRaised() { return detail::Injected().raised; }
void SetRetry(bool retry) { detail::Injected().retry = retry; }
int OpenCheckpoints() { return static_cast<int>(detail::Frames().size()); }

}  // namespace kx

using kx::detail::Fatal;
using kx::detail::Frames;

std::jmp_buf* HOST_CALL CkptBeginBuf(void) {
    std::vector<std::unique_ptr<kx::detail::Frame>>& spare = kx::detail::SpareFrames();
    std::unique_ptr<kx::detail::Frame> frame;
    if (spare.empty()) {
        frame = std::make_unique<kx::detail::Frame>();
    } else {
        frame = std::move(spare.back());
        spare.pop_back();
    }
    frame->pumpDepth = kx::detail::PumpDepth();
    Frames().push_back(std::move(frame));
    return &Frames().back()->buffer;
}

void HOST_CALL CkptArm(CkptRelease release, void* object, std::int32_t size) {
    if (Frames().empty()) Fatal("CkptArm with no checkpoint open");
    if (release == nullptr) Fatal("CkptArm with a null release");
    Frames().back()->releases.push_back({release, object, size});
}

void HOST_CALL CkptEnd(void) {
    if (Frames().empty()) Fatal("CkptEnd with no checkpoint open");
    kx::detail::PopFrame();
}

std::int32_t HOST_CALL CkptPropogate(void) {
    if (Frames().empty()) Fatal("CkptPropogate with no checkpoint open");
    if (!Frames().back()->raised) Fatal("CkptPropogate on a checkpoint that raised no failure");
    if (kx::detail::Injected().retry) {
        Frames().back()->raised = false;
        return 1;
    }
    kx::detail::PopFrame();
    return 0;
}
