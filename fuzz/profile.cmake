# The profile (INI) text engine against a reference of the Windows reading
# rules: lookups give the reference's answer on any input, and an update
# reads back while every other entry reads as before.
idmint_fuzz_target(profile_fuzz ${CMAKE_CURRENT_LIST_DIR}/profile_fuzz.cpp)
