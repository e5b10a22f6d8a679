// The installer UI's one run-state object.
#include "ui/ui_session.h"

UiSession& TheUiSession() {
    static UiSession session;
    return session;
}
