// The build tree may sit below a folder that only this account can enter
// (a clone in a private temporary folder). A test program started there as
// another account is still executed, but its loader cannot reach the shared
// objects beside it. This copies the shared objects of this test program's
// folder (where the build puts every library and program), once per process, into a folder every
// account can read, and gives the LD_LIBRARY_PATH setting that sends the loader there. The copy
// goes when the process ends.
#pragma once

#include <string>

namespace idmint::test {

// "LD_LIBRARY_PATH=<folder>" for a child run as another account; an empty
// string when the copy could not be made.
std::string other_account_library_path();

// A copy of the program `path` in that same folder, for a child run as another
// account through a shell, which (unlike setpriv itself) cannot enter the
// private folder; `path` itself when no copy could be made.
std::string other_account_program(const std::string& path);

}  // namespace idmint::test
