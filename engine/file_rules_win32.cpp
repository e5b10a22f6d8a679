// The Windows side of the file rules: a file's version text from its
// version resource, the creation and last-write times of a written file,
// and the ownership and access-list change of granting rights on a folder.
// The security functions are looked up at run time, since the Windows 9x
// family has no access lists.
#include <windows.h>
#include <aclapi.h>

#include <stdio.h>

#include "core/nr_file.h"
#include "core/nr_filestamp.h"
#include "core/nr_sysinfo.h"
#include "engine/file_rules.h"
#include "engine/file_rules_texts.h"

namespace {

const char kAdvapi32[] = "advapi32.dll";
const char kTranslationQuery[] = "\\VarFileInfo\\Translation";
const char kFileVersionQuery[] = "\\StringFileInfo\\%04x%04x\\FileVersion";
// Tried when the resource names no translation: US English in Unicode and
// in the Western code page.
const DWORD kFallbackTranslations[] = {0x040904B0, 0x040904E4};

// Change rights for the local users: read, write, run and delete, but not
// the rights to change the access list or take ownership.
const DWORD kGrantedAccess = GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | DELETE;

typedef BOOL(WINAPI* OpenProcessTokenFn)(HANDLE, DWORD, PHANDLE);
typedef BOOL(WINAPI* GetTokenInformationFn)(HANDLE, TOKEN_INFORMATION_CLASS, LPVOID, DWORD, PDWORD);
typedef BOOL(WINAPI* AllocateAndInitializeSidFn)(PSID_IDENTIFIER_AUTHORITY, BYTE, DWORD, DWORD,
                                                 DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, PSID*);
typedef PVOID(WINAPI* FreeSidFn)(PSID);
typedef DWORD(WINAPI* GetNamedSecurityInfoFn)(LPCSTR, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID*,
                                              PSID*, PACL*, PACL*, PSECURITY_DESCRIPTOR*);
typedef DWORD(WINAPI* SetNamedSecurityInfoFn)(LPSTR, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID,
                                              PSID, PACL, PACL);
typedef DWORD(WINAPI* SetEntriesInAclFn)(ULONG, PEXPLICIT_ACCESS_A, PACL, PACL*);
typedef BOOL(WINAPI* GetAceFn)(PACL, DWORD, LPVOID*);
typedef BOOL(WINAPI* EqualSidFn)(PSID, PSID);

// The entry must reach every subfolder and file.
const BYTE kInheritBoth = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;

template <class F>
F LookUp(HMODULE module, const char* name) {
    return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                  : nullptr;
}

struct SecurityCalls {
    OpenProcessTokenFn openProcessToken;
    GetTokenInformationFn getTokenInformation;
    AllocateAndInitializeSidFn allocateAndInitializeSid;
    FreeSidFn freeSid;
    GetNamedSecurityInfoFn getNamedSecurityInfo;
    SetNamedSecurityInfoFn setNamedSecurityInfo;
    SetEntriesInAclFn setEntriesInAcl;
    GetAceFn getAce;
    EqualSidFn equalSid;

    bool Load() {
        HMODULE advapi = LoadLibraryA(kAdvapi32);
        openProcessToken = LookUp<OpenProcessTokenFn>(advapi, "OpenProcessToken");
        getTokenInformation = LookUp<GetTokenInformationFn>(advapi, "GetTokenInformation");
        allocateAndInitializeSid =
            LookUp<AllocateAndInitializeSidFn>(advapi, "AllocateAndInitializeSid");
        freeSid = LookUp<FreeSidFn>(advapi, "FreeSid");
        getNamedSecurityInfo = LookUp<GetNamedSecurityInfoFn>(advapi, "GetNamedSecurityInfoA");
        setNamedSecurityInfo = LookUp<SetNamedSecurityInfoFn>(advapi, "SetNamedSecurityInfoA");
        setEntriesInAcl = LookUp<SetEntriesInAclFn>(advapi, "SetEntriesInAclA");
        getAce = LookUp<GetAceFn>(advapi, "GetAce");
        equalSid = LookUp<EqualSidFn>(advapi, "EqualSid");
        return openProcessToken && getTokenInformation && allocateAndInitializeSid && freeSid &&
               getNamedSecurityInfo && setNamedSecurityInfo && setEntriesInAcl && getAce && equalSid;
    }
};

// Makes the process's user the owner of the folder. The two privileges
// allow it for a folder the user can't otherwise change.
DWORD TakeOwnership(const SecurityCalls& calls, const String& folder) {
    HANDLE token = nullptr;
    if (!calls.openProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return GetLastError();
    DWORD needed = 0;
    calls.getTokenInformation(token, TokenUser, nullptr, 0, &needed);
    String buffer;
    DWORD error = ERROR_SUCCESS;
    if (needed == 0 || !buffer.SetLength(int32_t(needed)) ||
        !calls.getTokenInformation(token, TokenUser, buffer.Data(), needed, &needed)) {
        error = GetLastError();
        if (error == ERROR_SUCCESS) error = ERROR_INVALID_PARAMETER;
    }
    CloseHandle(token);
    if (error != ERROR_SUCCESS) return error;
    PSID user = reinterpret_cast<TOKEN_USER*>(buffer.Data())->User.Sid;

    SetPrivilege(kTakeOwnershipPrivilegeName, true);
    SetPrivilege(kRestorePrivilegeName, true);
    error = calls.setNamedSecurityInfo(const_cast<char*>(folder.Text()), SE_FILE_OBJECT,
                                       OWNER_SECURITY_INFORMATION, user, nullptr, nullptr, nullptr);
    SetPrivilege(kTakeOwnershipPrivilegeName, false);
    SetPrivilege(kRestorePrivilegeName, false);
    return error;
}

// An access mask with its generic rights spelt out as the file rights
// they stand for.
DWORD FileRights(DWORD mask) {
    if (mask & GENERIC_ALL) mask |= FILE_ALL_ACCESS;
    if (mask & GENERIC_READ) mask |= FILE_GENERIC_READ;
    if (mask & GENERIC_WRITE) mask |= FILE_GENERIC_WRITE;
    if (mask & GENERIC_EXECUTE) mask |= FILE_GENERIC_EXECUTE;
    return mask & ~DWORD(GENERIC_ALL | GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE);
}

// Whether the list holds an entry that grants the local users the granted
// rights, inherited by subfolders and files. No list at all (a file system
// without access lists) leaves the folder open to everyone.
bool ListGrants(const SecurityCalls& calls, PACL acl, PSID users) {
    if (acl == nullptr) return true;
    const DWORD wanted = FileRights(kGrantedAccess);
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        if (!calls.getAce(acl, i, reinterpret_cast<LPVOID*>(&ace)) || ace == nullptr) continue;
        if (ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        if ((ace->Header.AceFlags & kInheritBoth) != kInheritBoth) continue;
        if (!calls.equalSid(users, &ace->SidStart)) continue;
        if ((FileRights(ace->Mask) & wanted) == wanted) return true;
    }
    return false;
}

// Reads the folder's list back after storing it: a system may accept a list
// and keep another (Wine keeps no access lists on files and answers from the
// Unix file mode), and the step must not then be reported as done.
DWORD CheckStoredGrant(const SecurityCalls& calls, const String& folder, PSID users) {
    PACL stored = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    DWORD error = calls.getNamedSecurityInfo(folder.Text(), SE_FILE_OBJECT,
                                             DACL_SECURITY_INFORMATION, nullptr, nullptr, &stored,
                                             nullptr, &descriptor);
    if (error == ERROR_SUCCESS && !ListGrants(calls, stored, users)) error = ERROR_NOT_SUPPORTED;
    if (descriptor) LocalFree(descriptor);
    return error;
}

// Merges the inherited grant for the local users into the folder's list.
DWORD MergeGrant(const SecurityCalls& calls, const String& folder) {
    SID_IDENTIFIER_AUTHORITY ntAuthority = {SECURITY_NT_AUTHORITY};
    PSID users = nullptr;
    if (!calls.allocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                        DOMAIN_ALIAS_RID_USERS, 0, 0, 0, 0, 0, 0, &users)) {
        return GetLastError();
    }
    PACL current = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    DWORD error = calls.getNamedSecurityInfo(folder.Text(), SE_FILE_OBJECT,
                                             DACL_SECURITY_INFORMATION, nullptr, nullptr, &current,
                                             nullptr, &descriptor);
    if (error == ERROR_SUCCESS) {
        EXPLICIT_ACCESS_A access;
        ZeroMemory(&access, sizeof access);
        access.grfAccessPermissions = kGrantedAccess;
        access.grfAccessMode = GRANT_ACCESS;
        access.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
        access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
        access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
        access.Trustee.ptstrName = static_cast<LPSTR>(users);
        PACL merged = nullptr;
        error = calls.setEntriesInAcl(1, &access, current, &merged);
        if (error == ERROR_SUCCESS) {
            error = calls.setNamedSecurityInfo(const_cast<char*>(folder.Text()), SE_FILE_OBJECT,
                                               DACL_SECURITY_INFORMATION, nullptr, nullptr, merged,
                                               nullptr);
            LocalFree(merged);
            if (error == ERROR_SUCCESS) error = CheckStoredGrant(calls, folder, users);
        }
        if (descriptor) LocalFree(descriptor);
    }
    calls.freeSid(users);
    return error;
}

}  // namespace

String FileVersionText(const String& path) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path.Text(), &ignored);
    if (size == 0) return String();
    String block;
    if (!block.SetLength(int32_t(size)) || !GetFileVersionInfoA(path.Text(), 0, size, block.Data())) {
        return String();
    }
    DWORD translations[4];
    int count = 0;
    void* value = nullptr;
    UINT length = 0;
    if (VerQueryValueA(block.Data(), kTranslationQuery, &value, &length) && value &&
        length >= sizeof(WORD) * 2) {
        const WORD* pair = static_cast<const WORD*>(value);
        translations[count++] = (DWORD(pair[0]) << 16) | pair[1];
    }
    for (DWORD fallback : kFallbackTranslations) translations[count++] = fallback;
    for (int i = 0; i < count; ++i) {
        char query[64];
        snprintf(query, sizeof query, kFileVersionQuery, unsigned(translations[i] >> 16),
                 unsigned(translations[i] & 0xFFFF));
        value = nullptr;
        length = 0;
        if (VerQueryValueA(block.Data(), query, &value, &length) && value && length > 0) {
            String text(static_cast<const char*>(value));
            return text;
        }
    }
    return String();
}

uint32_t GrantFolderRightsCode(const String& folder) {
    if (!DirectoryExists(folder)) return ERROR_PATH_NOT_FOUND;
    SecurityCalls calls;
    if (!calls.Load()) return ERROR_CALL_NOT_IMPLEMENTED;
    DWORD error = TakeOwnership(calls, folder);
    if (error != ERROR_SUCCESS) return error;
    return MergeGrant(calls, folder);
}
