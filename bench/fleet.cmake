# fleet_simulation: identifiers of N simulated clones, before and after the
# product code's seed took in entropy (the collision table in the README).
add_executable(fleet_simulation ${CMAKE_CURRENT_LIST_DIR}/fleet/fleet_simulation.cpp)
target_link_libraries(fleet_simulation PRIVATE idmint_core)
