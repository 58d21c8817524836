# korvex_layer(<name> DEPENDS <libs...>)
# Builds the static library korvex_<name> from every source in the calling folder.
function(korvex_layer name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  add_library(korvex_${name} STATIC ${sources})
  target_include_directories(korvex_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(korvex_${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# korvex_test_folder(<name> DEPENDS <libs...>)
# One test program per tests/ folder, built from every *Test.cpp in it.
function(korvex_test_folder name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources} ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp)
  target_include_directories(${name}_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_compile_definitions(${name}_tests PRIVATE
      KORVEX_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
      KORVEX_BUILD_DIR="${CMAKE_BINARY_DIR}")
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock Qt6::Test Qt6::Widgets)
  gtest_discover_tests(${name}_tests
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
      DISCOVERY_TIMEOUT 60)
endfunction()
