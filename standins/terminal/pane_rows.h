// The rows of a tree pane as the toolkit keeps them, read through its driver a few at a time.
#pragma once

#include "standins/kxtools3/driver.h"
#include "standins/terminal/tree_keys.h"

namespace term {

class PaneRows : public ShownRows {
public:
    explicit PaneRows(WPaneHandle pane = nullptr) : pane_(pane) {}
    int Count() const override { return kx::ShownRowCount(pane_); }
    std::vector<kx::TreeRow> Rows(int first, int count) const override { return kx::ShownRows(pane_, first, count); }
    int Parent(int row) const override { return kx::ShownParent(pane_, row); }
    int TopLevelPlace(int row) const override { return kx::TopLevelPlace(pane_, row); }
    int RowOfItem(const void* item) const override { return kx::ShownRowOfItem(pane_, item); }
    int EveryPlace(int row) const override { return kx::EveryRowOfShown(pane_, row); }
    int RowOfEveryPlace(int every) const override { return kx::ShownRowOfEvery(pane_, every); }
    RowPath PathTo(int row) const override { return kx::ShownRowPath(pane_, row); }

private:
    WPaneHandle pane_;
};

}  // namespace term
