// Watches the session from between the toolkit and the input source, so that nothing happens
// silently: when the tree window first asks for input it reports what the mesh holds that the
// tree will not show (no Ostrods, types that differ only in case, Ostrods hidden in closed
// chains), and after every drop it reports what the drop did, or that it was refused.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/drop_refusal.h"
#include "standins/kxtools3/driver.h"
#include "standins/modeler/host.h"

namespace app {

class SessionWatch : public kx::InputSource {
public:
    enum class Kind {
        Mesh,     // about the mesh, once; the text begins with the mesh file's name
        Refused,  // about the drop just made
        Moved,    // what the drop just made did
    };
    using Report = std::function<void(const std::string& text, Kind kind)>;

    // `inner` may be null: the window then closes at its first pump, after the mesh is reported.
    SessionWatch(const modeler::Host& host, std::string meshName, kx::InputSource* inner, Report report);

    std::optional<kx::Input> Next(WObjHandle window) override;

private:
    void FirstLook();
    void CheckDrop();

    const modeler::Host& host_;
    std::string meshName_;
    kx::InputSource* inner_;
    Report report_;
    bool looked_ = false;
    std::optional<DropBefore> drop_;
    WObjHandle dropWindow_ = nullptr;
};

}  // namespace app
