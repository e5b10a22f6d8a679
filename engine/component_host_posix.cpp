// The native build has no system to register components with: the file
// rules get a host that does nothing.
#include "engine/component_registration.h"

FileRulesHost& TheComponentHost() {
    static FileRulesHost host;
    return host;
}
