# The profile (INI) text engine: lookups never fail on any input, and an
# update reads back while leaving every other section as it was.
idmint_fuzz_target(profile_fuzz ${CMAKE_CURRENT_LIST_DIR}/profile_fuzz.cpp)
