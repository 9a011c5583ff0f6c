#include "text/block_size.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace idmint {
namespace {

struct block_row {
  std::uint64_t total;
  std::uint32_t block;
};

// Both sides of every step.
const block_row block_rows[] = {
    {0, 0},
    {1, 1},
    {1000, 1000},
    {262143, 262143},
    {262144, 262144},
    {262145, 262144},
    {134217728, 262144},
    {134217729, 524288},
    {268435456, 524288},
    {268435457, 1048576},
    {536870912, 1048576},
    {536870913, 2097152},
    {4294967295u, 2097152},
    {4294967296u, 2097152},
    {UINT64_MAX, 2097152},
};

TEST(BlockSize, StepsWithTheTotal) {
  for (const block_row& row : block_rows) {
    EXPECT_EQ(block_size_for(row.total), row.block) << "total " << row.total;
  }
}

}  // namespace
}  // namespace idmint
