#include "forget_code.h"

#include <windows.h>

namespace idmint::cli {

// Membership of the token actually in use: without elevation an
// administrator's group is there for denial only, and counts as not held.
bool may_forget_code(std::string& why) {
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof sid;
  BOOL member = FALSE;
  if (CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid, &size) &&
      CheckTokenMembership(nullptr, sid, &member) && member) {
    return true;
  }
  why = "only an administrator (an elevated prompt) may remove the stored product code";
  return false;
}

}  // namespace idmint::cli
