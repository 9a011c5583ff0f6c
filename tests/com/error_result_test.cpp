// System error codes as the registration entry points report them.
#include "system/error_result.h"

#include <gtest/gtest.h>

namespace idmint {
namespace {

TEST(error_result_test, codes_become_failing_results) {
  const struct {
    DWORD code;
    HRESULT result;
  } rows[] = {
      {1813, static_cast<HRESULT>(0x80070715u)},         // ERROR_RESOURCE_TYPE_NOT_FOUND
      {5, static_cast<HRESULT>(0x80070005u)},            // ERROR_ACCESS_DENIED
      {1, static_cast<HRESULT>(0x80070001u)},            // the smallest code
      {0x00012345u, static_cast<HRESULT>(0x80072345u)},  // only the low 16 bits
      {0x7FFFFFFFu, static_cast<HRESULT>(0x8007FFFFu)},  // the largest positive code
      {0x80004005u, static_cast<HRESULT>(0x80004005u)},  // an HRESULT already
      {0xFFFFFFFFu, static_cast<HRESULT>(0xFFFFFFFFu)},
      {0, E_FAIL},  // a failure without an error code is no success
  };
  for (const auto& row : rows) {
    EXPECT_EQ(hresult_from_error_code(row.code), row.result) << "code " << row.code;
  }
}

}  // namespace
}  // namespace idmint
