# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a file of one layer folder includes a header of a folder that is not
# below it. Run by the build: cmake -DDIR=... -DLAYER=qt/sheets -DALLOWED="a;b" -DSTAMP=...
# -P this file. A nested layer (qt/sheets) is a folder of its own: qt/ may include it
# only when qt/sheets is allowed, and qt/sheets may include qt/ only when qt is.
cmake_minimum_required(VERSION 3.25)
file(GLOB files ${DIR}/*.h ${DIR}/*.cpp)
set(folders platform persistence log alerts engine settings ui app qt qt/sheets)
set(bad)
foreach(f IN LISTS files)
  file(STRINGS ${f} lines REGEX "^#include \"[a-z]+/")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^#include \"([a-z/]+)/[^/\"]+\"" _ "${line}")
    set(folder ${CMAKE_MATCH_1})
    if(NOT folder IN_LIST folders)
      string(REGEX MATCH "^[a-z]+" folder "${folder}")
    endif()
    if(folder IN_LIST folders AND NOT folder STREQUAL LAYER AND NOT folder IN_LIST ALLOWED)
      list(APPEND bad "${f}: ${line}")
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "${LAYER}/ may include only ${ALLOWED}; found:\n  ${text}")
endif()
file(TOUCH ${STAMP})
