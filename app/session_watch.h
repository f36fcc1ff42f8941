// Watches the session from between the toolkit and the input source, so that nothing happens
// silently and every change can be taken back: when the tree window first asks for input it
// reports what the mesh holds that the tree will not show (no Ostrods, types that differ only in
// case, Ostrods hidden in closed chains); it tells the host where each user input begins, so that
// each input's changes are one step; it answers the host's undo and redo that come through the
// window's input, by asking the host for the turn and the window for a refresh (the plug-in ends
// its edit, and the host takes the step back before it grants the next); and after every drop, undo
// and redo it reports what was done, or that it was refused, and says which row the change
// concerned.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/drop_refusal.h"
#include "app/row_model.h"
#include "standins/kxtools3/driver.h"
#include "standins/modeler/host.h"

namespace app {

class SessionWatch : public kx::InputSource {
public:
    enum class Kind {
        Mesh,     // about the mesh, once; the text begins with the mesh file's name
        Refused,  // about the drop just made
        Moved,    // what the drop just made did
        Turned,   // what an undo or a redo took back or made again
        NoTurn,   // an undo or a redo with nothing to do, or refused
    };
    using Report = std::function<void(const std::string& text, Kind kind)>;
    // The row a change concerned, once the window shows the tree it rebuilt.
    using Select = std::function<void(int row)>;

    // `inner` may be null: the window then closes at its first pump, after the mesh is reported.
    // Without `select`, what a drop or a turn did is not worked out (a script knows it).
    SessionWatch(modeler::Host& host, std::string meshName, kx::InputSource* inner, Report report, Select select = {});

    std::optional<kx::Input> Next(WObjHandle window) override;

private:
    struct Moved {
        PolygonId under = 0;  // 0: to the top level
    };
    void FirstLook();
    void CheckDrop();
    void CheckTurn();
    // The refresh that lets the host take its turn; nullopt when there is nothing to turn.
    std::optional<kx::Input> AskTurn(WObjHandle window, modeler::Turn turn);
    const RowModel& Model();
    // The label of the row of the polygon's Ostrod, and that row; the row is -1 where the rows do
    // not show what the model says.
    std::pair<std::string, int> LabelOf(PolygonId polygon);
    std::string StepWords(const modeler::StepSummary& step);

    modeler::Host& host_;
    std::string meshName_;
    kx::InputSource* inner_;
    Report report_;
    Select select_;
    bool looked_ = false;
    std::optional<DropBefore> drop_;
    WObjHandle treeWindow_ = nullptr;
    std::optional<modeler::Turn> turn_;
    std::map<int, Moved> moves_;  // by the input that made the step
    std::unique_ptr<RowModel> model_;
    std::uint64_t modelVersion_ = 0;
};

}  // namespace app
