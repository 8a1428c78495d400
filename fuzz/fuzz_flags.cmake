# SPDX-FileCopyrightText: 2026 Portena contributors
# SPDX-License-Identifier: GPL-3.0-or-later

# The whole program is built with coverage for libFuzzer and both
# sanitizers, so that a fault anywhere below a fuzz target shows.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "PORTENA_FUZZ needs clang: configure with CC=clang CXX=clang++ in a build folder of its own")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
  -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
# libstdc++ offers std::expected only where the compiler claims the
# concepts of C++20 whole; clang before 17 implements what <expected> uses
# but claims less.
if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 17)
  add_compile_options(-D__cpp_concepts=202002L -Wno-macro-redefined -Wno-builtin-macro-redefined)
endif()
# Debug keeps Qt's assertions; -O1 makes it fast enough to fuzz.
add_compile_options(-O1)
