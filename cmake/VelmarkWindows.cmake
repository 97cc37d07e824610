# What the Windows build takes from the build machine: the header-only
# libraries of Debian's packages, and GoogleTest built from Debian's sources
# with the cross compiler.

# Only the libraries' own folders, never /usr/include itself, whose C
# library headers are not Windows ones.
set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
foreach(folder nlohmann CLI)
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} is missing: run scripts/install-deps.sh")
  endif()
  file(MAKE_DIRECTORY ${host_headers})
  file(CREATE_LINK /usr/include/${folder} ${host_headers}/${folder} SYMBOLIC)
endforeach()
add_library(velmark_host_nlohmann_json INTERFACE)
target_include_directories(velmark_host_nlohmann_json SYSTEM INTERFACE ${host_headers})
add_library(nlohmann_json::nlohmann_json ALIAS velmark_host_nlohmann_json)
add_library(velmark_host_cli11 INTERFACE)
target_include_directories(velmark_host_cli11 SYSTEM INTERFACE ${host_headers})
add_library(CLI11::CLI11 ALIAS velmark_host_cli11)

if(VELMARK_BUILD_TESTS)
  set(googletest_sources /usr/src/googletest)
  if(NOT EXISTS ${googletest_sources}/CMakeLists.txt)
    message(FATAL_ERROR "${googletest_sources} is missing: run scripts/install-deps.sh")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(${googletest_sources} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(target gtest gtest_main gmock gmock_main)
    target_compile_options(${target} PRIVATE -w)
    if(NOT TARGET GTest::${target})
      add_library(GTest::${target} ALIAS ${target})
    endif()
  endforeach()
endif()
