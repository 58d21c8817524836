# korvex_layer(<name> DEPENDS <libs...>)
# Builds the static library korvex_<name> from every source in the calling folder.
#
# Includes name the folder of the header: "catalogue/KXDataBase.h", "filework/ui/X.h". A
# library publishes its folder under an include root of its own, a folder that holds nothing
# but a link to the sources, so a header is found only by the libraries that link this one:
# an include that points the wrong way through the layers fails to compile.
function(korvex_layer name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  add_library(korvex_${name} STATIC ${sources})
  korvex_include_root(korvex_${name} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(korvex_${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# The include name of a source folder: its path below src/, without the "core/" that only
# groups the engine's folders.
function(korvex_include_name folder out)
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR}/src ${folder})
  string(REGEX REPLACE "^core/" "" relative "${relative}")
  set(${out} ${relative} PARENT_SCOPE)
endfunction()

function(korvex_include_root target folder)
  korvex_include_name(${folder} include_name)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  get_filename_component(link_parent ${root}/${include_name} DIRECTORY)
  file(MAKE_DIRECTORY ${link_parent})
  file(CREATE_LINK ${folder} ${root}/${include_name} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# korvex_no_widgets(<target>)
# Fails the configuration when <target> reaches Qt Widgets through what it links: the
# engine and the file work are tested and used without a window.
function(korvex_no_widgets target)
  set(pending ${target})
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      set(current ${aliased})
    endif()
    if(current STREQUAL "Qt6::Widgets")
      message(FATAL_ERROR "${target} links Qt Widgets; widgets belong in a ui/ folder")
    endif()
    get_target_property(type ${current} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      list(APPEND pending ${link})
    endforeach()
  endwhile()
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
