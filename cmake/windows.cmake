# Libraries of the Windows build. Nothing is downloaded: the header-only libraries come from Debian's headers
# under /usr/include, each exposed through a folder of its own so that no Linux C library header is seen, and
# GoogleTest is built from Debian's sources in /usr/src/googletest. There is no LZO library for Windows here:
# `lzo2_reference` is absent and the targets that compare with it are left out (see tests/vfs and tools/).
set(CORVALISK_DEBIAN_HEADERS ${CMAKE_BINARY_DIR}/debian-headers)
file(MAKE_DIRECTORY ${CORVALISK_DEBIAN_HEADERS})
foreach(dir tl fmt nlohmann toml++)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/setup")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${CORVALISK_DEBIAN_HEADERS}/${dir} SYMBOLIC)
endforeach()

add_library(corvalisk_debian_headers INTERFACE)
target_include_directories(corvalisk_debian_headers SYSTEM INTERFACE ${CORVALISK_DEBIAN_HEADERS})
add_library(tl::expected ALIAS corvalisk_debian_headers)
add_library(nlohmann_json::nlohmann_json ALIAS corvalisk_debian_headers)
add_library(tomlplusplus::tomlplusplus ALIAS corvalisk_debian_headers)
add_library(corvalisk_fmt_header_only INTERFACE)
target_link_libraries(corvalisk_fmt_header_only INTERFACE corvalisk_debian_headers)
target_compile_definitions(corvalisk_fmt_header_only INTERFACE FMT_HEADER_ONLY=1)
add_library(fmt::fmt ALIAS corvalisk_fmt_header_only)

# Programs are linked with their C++ runtime, so they start under Wine and on Windows without DLLs beside them.
add_link_options(-static -static-libgcc -static-libstdc++)
# Paths and the Win32 calls are UTF-16 throughout; the *W functions are the ones meant.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

if(CORVALISK_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # GoogleTest's own build names its targets GTest::gtest, GTest::gtest_main and GTest::gmock already.
endif()
