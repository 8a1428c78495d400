# SPDX-FileCopyrightText: 2026 Portena contributors
# SPDX-License-Identifier: GPL-3.0-or-later

# The version declared in project() is the one of the newest entries of
# debian/changelog, NEWS.md and the AppStream releases; the component id is
# the one the desktop entry and the AppStream description are named after
# and name.
#
#   cmake -DPORTENA_ROOT=DIR -DPORTENA_VERSION=V -DPORTENA_APP_ID=ID -P metadata_agrees.cmake

set(failures "")
function(expect_first file pattern expected what)
  file(STRINGS "${PORTENA_ROOT}/${file}" lines REGEX "${pattern}")
  list(LENGTH lines count)
  if(count EQUAL 0)
    string(APPEND failures "${file}: no ${what}\n")
  else()
    list(GET lines 0 first)
    string(REGEX REPLACE ".*${pattern}.*" "\\1" found "${first}")
    if(NOT found STREQUAL expected)
      string(APPEND failures "${file}: the ${what} is ${found}, not ${expected}\n")
    endif()
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

set(metainfo resources/${PORTENA_APP_ID}.metainfo.xml)
set(desktop resources/${PORTENA_APP_ID}.desktop)
foreach(file IN ITEMS ${metainfo} ${desktop})
  if(NOT EXISTS "${PORTENA_ROOT}/${file}")
    string(APPEND failures "${file} is missing\n")
  endif()
endforeach()
if(failures STREQUAL "")
  expect_first(debian/changelog "^portena \\(([^)]*)\\)" "${PORTENA_VERSION}" "newest version")
  expect_first(NEWS.md "^## ([0-9][0-9.]*)" "${PORTENA_VERSION}" "newest version")
  expect_first(${metainfo} "<release version=\"([^\"]*)\"" "${PORTENA_VERSION}" "newest release")
  expect_first(${metainfo} "<id>([^<]*)</id>" "${PORTENA_APP_ID}" "component id")
  expect_first(${metainfo} "<launchable type=\"desktop-id\">([^<]*)</launchable>" "${PORTENA_APP_ID}.desktop"
    "desktop entry")
  expect_first(${desktop} "^Icon=(.*)$" "${PORTENA_APP_ID}" "icon")
endif()
if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
