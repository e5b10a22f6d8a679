# One disposable Wine prefix, one persistent wineserver and one Xvfb display
# for a whole ctest run, all inside this build tree; the cleanup fixture
# stops exactly the processes the setup started.
set(OST_WINE_DIR ${CMAKE_BINARY_DIR}/wine)
add_test(NAME wine_harness_start COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/wine-harness.sh start ${OST_WINE_DIR})
add_test(NAME wine_harness_stop COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/wine-harness.sh stop ${OST_WINE_DIR})
set_tests_properties(wine_harness_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
set_tests_properties(wine_harness_stop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 120)
