// Whether the tests run under Wine, whose profile functions differ from
// Windows' on a few documented points (the rows that say so expect Wine's
// answer there). Always false on POSIX.
#pragma once

namespace idmint::test {

bool runs_under_wine();

}  // namespace idmint::test
