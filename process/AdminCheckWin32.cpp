/*
 * Decides membership by comparing SIDs in the caller's token, so the localized name of the group
 * plays no part. IsAdminUser builds the SID, gets a token, scans its groups and releases both; a
 * failure at any step yields false. Nothing is cached, so each call sees the token in effect at
 * that moment.
 */
#include <windows.h>

#include <vector>

#include "process/AdminCheck.h"

namespace {

// The caller must close the returned token. TRUE makes the access check use the process's
// identity, since an impersonated user may lack the right to open the token.
HANDLE OpenCallerToken() {
    const DWORD access = TOKEN_QUERY | TOKEN_DUPLICATE | STANDARD_RIGHTS_READ;
    HANDLE token = nullptr;
    // A thread that impersonates has its own token; otherwise the process
    // token is the one that counts.
    if (OpenThreadToken(GetCurrentThread(), access, TRUE, &token))
        return token;
    if (OpenProcessToken(GetCurrentProcess(), access, &token))
        return token;
    return nullptr;
}

bool TokenHasEnabledGroup(HANDLE token, PSID group) {
    DWORD size = 0;
    // This call is expected to fail; it only reports the bytes needed for the variable-length
    // group list. If it reports nothing, size stays 0 and the next test rejects it.
    GetTokenInformation(token, TokenGroups, nullptr, 0, &size);
    if (size < sizeof(TOKEN_GROUPS))
        return false;
    std::vector<unsigned char> buffer;
    // Running out of memory becomes a plain "no" instead of an exception reaching the caller.
    try {
        buffer.assign(size, 0);
    } catch (...) {
        return false;
    }
    if (!GetTokenInformation(token, TokenGroups, buffer.data(), size, &size))
        return false;
    const TOKEN_GROUPS* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
    const DWORD enabled = SE_GROUP_ENABLED | SE_GROUP_ENABLED_BY_DEFAULT;
    for (DWORD i = 0; i < groups->GroupCount; ++i) {
        const SID_AND_ATTRIBUTES& entry = groups->Groups[i];
        if ((entry.Attributes & enabled) && !(entry.Attributes & SE_GROUP_USE_FOR_DENY_ONLY) &&
            EqualSid(entry.Sid, group))
            return true;
    }
    return false;
}

}  // namespace

bool IsAdminUser() {
    SID_IDENTIFIER_AUTHORITY ntAuthority = {SECURITY_NT_AUTHORITY};
    PSID administrators = nullptr;
    // The two sub-authorities, 32 and 544, make S-1-5-32-544, the same on every Windows machine.
    if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                  DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators))
        return false;
    bool isAdmin = false;
    HANDLE token = OpenCallerToken();
    if (token) {
        isAdmin = TokenHasEnabledGroup(token, administrators);
        CloseHandle(token);
    }
    FreeSid(administrators);
    return isAdmin;
}
