# How a library of ours is built, and how the build keeps the layers apart.
#
# Every library sees only what it declares: its own folder, and the public
# headers of the libraries it depends on (directly or through them). Each
# library gets two include folders in the build tree, made at configure time
# from symbolic links that keep the repository's include paths:
#   include/<library>/          its public headers (what others may include)
#   include-private/<library>/  its own folder, private headers and all
# The repository root is no include folder of any library, so an include of
# another layer's private header, or of a library not among the
# dependencies, fails to compile where it is written.
# A program is the top of the layers: it may use every library, so its
# folder lies in none of theirs (velmark_program), and no library's folder
# holds code that reaches above the library.

# Notes `dir` as the folder of a library, which no program may live in.
function(velmark_claim_folder dir)
  set_property(GLOBAL APPEND PROPERTY VELMARK_LIBRARY_FOLDERS ${dir})
endfunction()

# Stops configure when a dependency of `name` is no target (yet): a
# misspelled name, or a library defined after the one that needs it (the
# top CMakeLists.txt adds the layers lowest first).
function(velmark_require_deps name)
  foreach(dep IN LISTS ARGN)
    if(NOT dep MATCHES "::" AND NOT TARGET ${dep})
      message(FATAL_ERROR
        "${name} depends on '${dep}', which is no library of this build: "
        "misspelled, or defined after ${name} (see the order in CMakeLists.txt)")
    endif()
  endforeach()
endfunction()

# Links each of `headers` (paths from the repository root) into `view`
# under the same path.
function(velmark_link_headers view)
  foreach(header IN LISTS ARGN)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${header})
      message(FATAL_ERROR "public header ${header} does not exist")
    endif()
    get_filename_component(folder ${view}/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${header} ${view}/${header} SYMBOLIC)
  endforeach()
endfunction()

# velmark_expose(TARGET DIR [PUBLIC_HEADERS h ...] [NO_PUBLIC_HEADERS]):
# gives TARGET its own folder DIR privately and only the listed headers
# (paths from the repository root) publicly. Without PUBLIC_HEADERS every
# header directly in DIR is public; NO_PUBLIC_HEADERS makes them all private.
function(velmark_expose target dir)
  cmake_parse_arguments(ARG "NO_PUBLIC_HEADERS" "" "PUBLIC_HEADERS" ${ARGN})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
  set(public_view ${PROJECT_BINARY_DIR}/include/${target})
  set(private_view ${PROJECT_BINARY_DIR}/include-private/${target})
  file(REMOVE_RECURSE ${public_view} ${private_view})
  if(NOT ARG_PUBLIC_HEADERS AND NOT ARG_NO_PUBLIC_HEADERS)
    file(GLOB headers RELATIVE ${PROJECT_SOURCE_DIR} ${dir}/*.h)
    set(ARG_PUBLIC_HEADERS ${headers})
  endif()
  velmark_link_headers(${public_view} ${ARG_PUBLIC_HEADERS})
  get_filename_component(parent ${private_view}/${rel} DIRECTORY)
  file(MAKE_DIRECTORY ${parent} ${public_view})
  file(CREATE_LINK ${dir} ${private_view}/${rel} SYMBOLIC)
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${public_view}>
                                       PRIVATE ${private_view})
  velmark_claim_folder(${dir})
endfunction()

# velmark_library(NAME DIR [DEPS ...] [PUBLIC_HEADERS ...] [NO_PUBLIC_HEADERS]):
# one static library of the .cpp files in DIR (not below it), seeing what
# velmark_expose gives it. A dependency that does not exist stops configure.
function(velmark_library name dir)
  cmake_parse_arguments(ARG "NO_PUBLIC_HEADERS" "" "DEPS;PUBLIC_HEADERS" ${ARGN})
  velmark_require_deps(${name} ${ARG_DEPS})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "${name}: no sources in ${dir}")
  endif()
  add_library(${name} STATIC ${sources})
  set(visibility PUBLIC_HEADERS ${ARG_PUBLIC_HEADERS})
  if(ARG_NO_PUBLIC_HEADERS)
    set(visibility NO_PUBLIC_HEADERS)
  endif()
  velmark_expose(${name} ${dir} ${visibility})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# velmark_program(NAME DIR [WIN32] [DEPS ...] [SOURCES ...]): a program of
# the .cpp files in DIR (or only SOURCES, names in DIR), linked with DEPS. It
# sees what its libraries make public, nothing else. Its folder lying in a
# library's folder stops configure: the entry would sit in a layer below
# the libraries it calls, an arrow up from that layer.
function(velmark_program name dir)
  cmake_parse_arguments(ARG "WIN32" "" "DEPS;SOURCES" ${ARGN})
  velmark_require_deps(${name} ${ARG_DEPS})
  get_property(library_folders GLOBAL PROPERTY VELMARK_LIBRARY_FOLDERS)
  foreach(folder IN LISTS library_folders)
    cmake_path(IS_PREFIX folder ${dir} NORMALIZE inside)
    if(inside)
      file(RELATIVE_PATH where ${PROJECT_SOURCE_DIR} ${dir})
      file(RELATIVE_PATH library ${PROJECT_SOURCE_DIR} ${folder})
      message(FATAL_ERROR
        "${name} has its entry in ${where}/, inside the folder of a library (${library}/): "
        "a program is the top layer, so it needs a folder of its own")
    endif()
  endforeach()
  if(ARG_SOURCES)
    list(TRANSFORM ARG_SOURCES PREPEND ${dir}/ OUTPUT_VARIABLE sources)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  endif()
  set(kind "")
  if(ARG_WIN32)
    set(kind WIN32)
  endif()
  add_executable(${name} ${kind} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# velmark_test(NAME DIR [DEPS ...] [SKIP_FILTER PATTERN] [SOURCES ...]): one
# GoogleTest program of the .cpp files in DIR (or only SOURCES, names in
# DIR), registered with CTest test by test; the tests PATTERN (a
# --gtest_filter pattern) names are helpers the program runs in a child of
# itself, not tests of their own, and are not registered.
# Tests see the whole tree: they may look inside the layer they test.
function(velmark_test name dir)
  cmake_parse_arguments(ARG "" "SKIP_FILTER" "DEPS;ENV;SOURCES" ${ARGN})
  velmark_require_deps(${name} ${ARG_DEPS})
  if(ARG_SOURCES)
    list(TRANSFORM ARG_SOURCES PREPEND ${dir}/ OUTPUT_VARIABLE sources)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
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
