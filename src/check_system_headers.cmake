# SPDX-FileCopyrightText: 2026 Portena contributors
# SPDX-License-Identifier: GPL-3.0-or-later

# Only the platform layer calls the operating system: a POSIX header in any
# other layer stops the configuration (and fails the test that runs this
# script again). Run with -DPORTENA_SOURCE_DIR=<src>.
file(GLOB_RECURSE portena_above_platform
  ${PORTENA_SOURCE_DIR}/state/* ${PORTENA_SOURCE_DIR}/problems/* ${PORTENA_SOURCE_DIR}/records/*
  ${PORTENA_SOURCE_DIR}/board/* ${PORTENA_SOURCE_DIR}/sheets/* ${PORTENA_SOURCE_DIR}/drill/*
  ${PORTENA_SOURCE_DIR}/ui/*)
set(portena_system_header_pattern
  "^[ \t]*#[ \t]*include[ \t]*<(unistd|fcntl|dirent|dlfcn|poll|pthread|signal|termios|spawn|syslog|pwd|grp|sys/[a-z_]+)\\.h>")
foreach(source IN LISTS portena_above_platform)
  file(STRINGS ${source} system_includes REGEX "${portena_system_header_pattern}")
  if(system_includes)
    message(FATAL_ERROR "${source} calls the operating system, which only src/platform may do: ${system_includes}")
  endif()
endforeach()
