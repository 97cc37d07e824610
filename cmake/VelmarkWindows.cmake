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

# Two builds of one commit, in any two folders, give the same bytes: no build
# time in the executables and no build folder in their text or debugging
# information. The debugging information (-g) is kept beside the shipped,
# stripped programs by scripts/build-windows.sh.
# ccache (CCACHE_BASEDIR) hands the compiler the sources' paths relative to
# the build folder, so that form is mapped too; the build folder's own
# paths, mapped last, win over the sources' for files inside it. ccache does
# not tell objects apart by these maps: after changing them, rebuild with
# CCACHE_RECACHE=1.
file(RELATIVE_PATH sources_from_build ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
string(REGEX REPLACE "/$" "" sources_from_build "${sources_from_build}")
# The build folder itself (the compiler's working folder in the debugging
# information) becomes ".".
add_compile_options(-g -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
  -ffile-prefix-map=${sources_from_build}/= -ffile-prefix-map=${PROJECT_BINARY_DIR}=.
  -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
add_link_options(-Wl,--no-insert-timestamp)

# The name and copyright the programs carry, as debian/copyright states them
# for the whole repository: one place for both systems.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/copyright copyright_lines REGEX "^Copyright: " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright: (.*)$" "Copyright \\1" VELMARK_COPYRIGHT "${copyright_lines}")
string(REGEX REPLACE "^Copyright [0-9-]+ (.*)$" "\\1" VELMARK_MAINTAINERS "${VELMARK_COPYRIGHT}")
if(NOT VELMARK_MAINTAINERS)
  message(FATAL_ERROR "debian/copyright has no line \"Copyright: YEAR NAME\"")
endif()

find_program(VELMARK_RSVG_CONVERT rsvg-convert)
find_program(VELMARK_ICOTOOL icotool)
if(NOT VELMARK_RSVG_CONVERT OR NOT VELMARK_ICOTOOL)
  message(FATAL_ERROR "rsvg-convert or icotool is missing: run scripts/install-deps.sh")
endif()

# velmark_windows_icon(SVG ICO): ICO, made at build time from SVG, with the
# sizes Explorer asks for from small icons to the 256-pixel tiles (that one
# PNG-compressed, as Windows expects).
function(velmark_windows_icon svg ico)
  set(sizes 16 20 24 32 40 48 64 256)
  get_filename_component(stem ${ico} NAME_WE)
  set(pngs "")
  set(commands "")
  foreach(size ${sizes})
    set(png ${CMAKE_CURRENT_BINARY_DIR}/${stem}-${size}.png)
    list(APPEND commands COMMAND ${VELMARK_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${svg})
    if(size EQUAL 256)
      list(APPEND pngs --raw=${png})
    else()
      list(APPEND pngs ${png})
    endif()
  endforeach()
  add_custom_command(OUTPUT ${ico} ${commands}
    COMMAND ${VELMARK_ICOTOOL} -c -o ${ico} ${pngs}
    DEPENDS ${svg} VERBATIM)
endfunction()

# velmark_windows_resources(TARGET DESCRIPTION [DOCUMENT_ICON SVG]): gives the
# program TARGET its icon, the manifest and version information from the
# project's version; DOCUMENT_ICON adds the icon of the files it opens.
function(velmark_windows_resources target description)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "DOCUMENT_ICON" "")
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
  set(VELMARK_RC_NAME ${target})
  set(VELMARK_RC_FILE ${target}.exe)
  set(VELMARK_RC_DESCRIPTION "${description}")
  set(VELMARK_RC_ICON ${folder}/${target}.ico)
  set(VELMARK_RC_MANIFEST ${folder}/${target}.manifest)
  set(VELMARK_MANIFEST_NAME ${target})
  velmark_windows_icon(${PROJECT_SOURCE_DIR}/dist/velmark.svg ${VELMARK_RC_ICON})
  set(icons ${VELMARK_RC_ICON})
  set(VELMARK_RC_DOCUMENT_ICON "")
  if(arg_DOCUMENT_ICON)
    set(document_icon ${folder}/document.ico)
    velmark_windows_icon(${arg_DOCUMENT_ICON} ${document_icon})
    list(APPEND icons ${document_icon})
    # Second, so the association names it as the program's icon 1.
    set(VELMARK_RC_DOCUMENT_ICON "32513 ICON \"${document_icon}\"")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/dist/windows/velmark.manifest.in ${VELMARK_RC_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/dist/windows/program.rc.in ${folder}/${target}.rc @ONLY)
  # windres by hand: as a source of the RC language it would get the C++
  # compiler's options, which it does not take.
  add_custom_command(OUTPUT ${folder}/${target}-resources.o
    COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${folder}/${target}.rc -o ${folder}/${target}-resources.o
    DEPENDS ${folder}/${target}.rc ${icons} ${VELMARK_RC_MANIFEST} VERBATIM)
  target_sources(${target} PRIVATE ${folder}/${target}-resources.o)
endfunction()
