# True when every velmark_* target among the arguments exists already.
function(velmark_targets_exist out)
  set(ok TRUE)
  foreach(dep IN LISTS ARGN)
    if(dep MATCHES "^velmark_" AND NOT TARGET ${dep})
      set(ok FALSE)
    endif()
  endforeach()
  set(${out} ${ok} PARENT_SCOPE)
endfunction()

# velmark_library(NAME DIR [DEPS ...]): one static library of the .cpp files
# in DIR (not below it). Nothing is created while the folder has no sources
# or a library it needs does not exist yet (a layer still being built).
function(velmark_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  velmark_targets_exist(deps_ok ${ARG_DEPS})
  if(NOT sources OR NOT deps_ok)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# velmark_test(NAME DIR [DEPS ...] [SKIP_FILTER PATTERN] [SOURCES ...]): one
# GoogleTest program of the .cpp files in DIR (or only SOURCES, names in
# DIR), registered with CTest test by test; the tests PATTERN (a
# --gtest_filter pattern) names are helpers the program runs in a child of
# itself, not tests of their own, and are not registered.
function(velmark_test name dir)
  cmake_parse_arguments(ARG "" "SKIP_FILTER" "DEPS;ENV;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    list(TRANSFORM ARG_SOURCES PREPEND ${dir}/ OUTPUT_VARIABLE sources)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  endif()
  velmark_targets_exist(deps_ok ${ARG_DEPS})
  if(NOT sources OR NOT deps_ok)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  # gtest_main is a static archive: a folder whose tests define main() (to
  # create a QApplication first) uses its own.
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(filter "")
  if(ARG_SKIP_FILTER)
    set(filter TEST_FILTER "-${ARG_SKIP_FILTER}")
  endif()
  # A program's first start under Wine can take longer than the default 5 s.
  gtest_discover_tests(${name}
    ${filter}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENV}" TIMEOUT 120)
endfunction()
