// The faults a test or the host program asks the host to inject: edits refused, polygon queries
// answered null, points not made. Each counts that operation's calls from 1.
#include "standins/modeler/host.h"

namespace modeler {

bool Host::RefusesEdit(int call) const { return refusedEdits_.contains(call); }

bool Host::AnswersNull(PolygonId id, int call) const {
    return nullPolygons_.contains(id) || nullPolygonCalls_.contains(call);
}

bool Host::FailsCreate(int call) const { return failedCreates_.contains(call); }

}  // namespace modeler
