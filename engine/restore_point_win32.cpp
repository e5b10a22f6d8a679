#include "engine/restore_point.h"

#include <windows.h>
#include <objbase.h>

#include "core/nr_sysinfo.h"
#include "engine/component_registration.h"
#include "engine/run_texts.h"

namespace {

// The System Restore call's records (packed as the service expects them).
#pragma pack(push, 1)
struct RestorePointInfo {
    DWORD eventType;
    DWORD restorePointType;
    INT64 sequenceNumber;
    WCHAR description[256];
};
struct RestoreStatus {
    DWORD status;
    INT64 sequenceNumber;
};
#pragma pack(pop)

typedef BOOL(WINAPI* SetRestorePointFunction)(RestorePointInfo*, RestoreStatus*);

const DWORD kBeginSystemChange = 100;
const DWORD kEndSystemChange = 101;
const DWORD kApplicationInstall = 0;
const DWORD kServiceDisabled = 1058;
const DWORD kComRights = 0x1F;  // execute, local/remote execute and activate
const int kDescriptionCharacters = 255;

SetRestorePointFunction g_setRestorePoint = nullptr;
bool g_libraryLoaded = false;
bool g_holdsSequence = false;
INT64 g_sequence = 0;

// One call of SRSetRestorePointW. The library is the system's, but a
// damaged or replaced one must not end the installation: the call runs
// guarded, and a fault counts as the call's failure.
struct RestoreCall {
    RestorePointInfo* info;
    RestoreStatus* status;
    BOOL result;
};

void CallSetRestorePoint(void* context) {
    RestoreCall& call = *static_cast<RestoreCall*>(context);
    call.result = g_setRestorePoint(call.info, call.status);
}

// False when the call faulted; `result` holds the call's own result.
bool SetRestorePointGuarded(RestorePointInfo& info, RestoreStatus& status, BOOL& result) {
    RestoreCall call = {&info, &status, FALSE};
    bool completed = CallGuarded(CallSetRestorePoint, &call);
    result = completed ? call.result : FALSE;
    return completed;
}

bool InitializeComSecurity(String& error) {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID sids[5] = {};
    const char* sidErrors[5] = {kTextRestoreAdminSid, kTextRestoreLocalServiceSid, kTextRestoreNetworkServiceSid,
                                kTextRestoreSelfSid, kTextRestoreLocalSystemSid};
    BOOL made[5] = {
        AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                 &sids[0]),
        AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SERVICE_RID, 0, 0, 0, 0, 0, 0, 0, &sids[1]),
        AllocateAndInitializeSid(&nt, 1, SECURITY_NETWORK_SERVICE_RID, 0, 0, 0, 0, 0, 0, 0, &sids[2]),
        AllocateAndInitializeSid(&nt, 1, SECURITY_PRINCIPAL_SELF_RID, 0, 0, 0, 0, 0, 0, 0, &sids[3]),
        AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &sids[4]),
    };
    bool ok = true;
    for (int i = 0; i < 5 && ok; ++i) {
        if (!made[i]) {
            error = sidErrors[i];
            ok = false;
        }
    }
    BYTE aclBuffer[1024];
    SECURITY_DESCRIPTOR descriptor;
    PACL acl = reinterpret_cast<PACL>(aclBuffer);
    if (ok && !InitializeAcl(acl, sizeof aclBuffer, ACL_REVISION)) {
        error = kTextRestoreAcl;
        ok = false;
    }
    for (int i = 0; i < 5 && ok; ++i) {
        if (!AddAccessAllowedAce(acl, ACL_REVISION, kComRights, sids[i])) {
            error = kTextRestoreAcl;
            ok = false;
        }
    }
    if (ok && !InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION)) {
        error = kTextRestoreDescriptor;
        ok = false;
    }
    if (ok && !SetSecurityDescriptorOwner(&descriptor, sids[0], FALSE)) {
        error = kTextRestoreOwner;
        ok = false;
    }
    if (ok && !SetSecurityDescriptorGroup(&descriptor, sids[0], FALSE)) {
        error = kTextRestoreGroup;
        ok = false;
    }
    if (ok && !SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE)) {
        error = kTextRestoreSetAcl;
        ok = false;
    }
    if (ok) {
        HRESULT result = CoInitializeSecurity(&descriptor, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_PKT_PRIVACY,
                                              RPC_C_IMP_LEVEL_IDENTIFY, nullptr, EOAC_DISABLE_AAA | EOAC_NO_CUSTOM_MARSHAL,
                                              nullptr);
        if (FAILED(result)) {
            error.Format(kTextRestoreComError, unsigned(result), SystemErrorText(uint32_t(result)).Text());
            ok = false;
        }
    }
    for (int i = 0; i < 5; ++i)
        if (sids[i]) FreeSid(sids[i]);
    if (!ok) error.Insert(0, kTextRestoreComSecurity);
    return ok;
}

}  // namespace

bool BeginRestorePoint(const String& description, String& error) {
    if (!InitializeComSecurity(error)) return false;
    if (!g_libraryLoaded) {
        g_libraryLoaded = true;
        HMODULE library = LoadLibraryA("srclient.dll");
        if (!library) {
            error = kTextRestoreNoLibrary;
            return false;
        }
        g_setRestorePoint = reinterpret_cast<SetRestorePointFunction>(
            reinterpret_cast<void*>(GetProcAddress(library, "SRSetRestorePointW")));
    }
    if (!g_setRestorePoint) {
        error = GetModuleHandleA("srclient.dll") ? kTextRestoreNoFunction : kTextRestoreNoLibrary;
        return false;
    }
    RestorePointInfo info = {};
    info.eventType = kBeginSystemChange;
    info.restorePointType = kApplicationInstall;
    // Room for 255 characters and the terminator.
    int characters =
        MultiByteToWideChar(CP_ACP, 0, description.Text(), -1, info.description, kDescriptionCharacters + 1);
    if (characters == 0) info.description[0] = 0;
    info.description[kDescriptionCharacters] = 0;
    RestoreStatus status = {};
    BOOL begun = FALSE;
    if (!SetRestorePointGuarded(info, status, begun)) {
        error = kTextRestoreCrashed;
        return false;
    }
    if (begun) {
        g_sequence = status.sequenceNumber;
        g_holdsSequence = true;
        return true;
    }
    if (status.status == kServiceDisabled)
        error = kTextRestoreTurnedOff;
    else
        error.Format(kTextRestoreFailed, unsigned(status.status), SystemErrorText(status.status).Text());
    return false;
}

bool CommitRestorePoint() {
    if (!g_holdsSequence || !g_setRestorePoint) return false;
    RestorePointInfo info = {};
    info.eventType = kEndSystemChange;
    info.sequenceNumber = g_sequence;
    RestoreStatus status = {};
    g_holdsSequence = false;
    BOOL committed = FALSE;
    return SetRestorePointGuarded(info, status, committed) && committed != FALSE;
}
