// The input source the tests and the benchmarks feed the stand-in toolkit from: inputs queued in
// advance, handed out first in first out. For the targets that link the toolkit.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "standins/kxtools3/driver.h"

namespace test_support {

// The window pumped gets the inputs queued for it, else those queued for any window. When they
// run out the queue answers nothing, and the toolkit closes the window by its own means (a dialog
// as its close box would); a repeating queue starts again from its first input instead. Before
// each answer it lets the test look at the window pumped.
class InputQueue : public kx::InputSource {
public:
    using Look = std::function<void(WObjHandle window)>;

    InputQueue() = default;
    explicit InputQueue(std::vector<kx::Input> inputs, Look look = nullptr) : look_(std::move(look)) {
        lines_[kAnyWindow].inputs = std::move(inputs);
    }

    void Queue(kx::Input input) { Queue(kAnyWindow, std::move(input)); }
    void Queue(WObjHandle window, kx::Input input) { lines_[window].inputs.push_back(std::move(input)); }
    void Repeat() { repeat_ = true; }
    // How often the toolkit asked for an input.
    int Asked() const { return asked_; }

    std::optional<kx::Input> Next(WObjHandle window) override {
        ++asked_;
        if (look_) look_(window);
        for (const WObjHandle line : {window, kAnyWindow}) {
            const auto found = lines_.find(line);
            if (found == lines_.end()) continue;
            Line& queued = found->second;
            if (repeat_ && queued.next == queued.inputs.size()) queued.next = 0;
            if (queued.next < queued.inputs.size()) return queued.inputs[queued.next++];
        }
        return std::nullopt;
    }

private:
    static constexpr WObjHandle kAnyWindow = nullptr;
    struct Line {
        std::vector<kx::Input> inputs;
        std::size_t next = 0;
    };

    std::map<WObjHandle, Line> lines_;
    Look look_;
    bool repeat_ = false;
    int asked_ = 0;
};

}  // namespace test_support
