# SPDX-License-Identifier: GPL-3.0-or-later
# Turns strings.txt ("<id><TAB><text with C escapes>" per line; '#' starts a comment
# line) into a sorted C++ table. The text is copied into a C string literal as it
# stands, so its escapes are those of C.
file(READ ${INPUT} content)
string(REPLACE ";" "\\;" content "${content}")
string(REPLACE "\n" ";" lines "${content}")
set(body "")
foreach(line IN LISTS lines)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  if(NOT line MATCHES "^([0-9]+)\t(.*)$")
    message(FATAL_ERROR "strings.txt: malformed line: ${line}")
  endif()
  set(id ${CMAKE_MATCH_1})
  set(text "${CMAKE_MATCH_2}")
  string(APPEND body "    {${id}u, \"${text}\"},\n")
endforeach()
file(WRITE ${OUTPUT}.tmp "// Generated from strings.txt; do not edit.\n#include \"resources/StringsData.h\"\n\nconst CStringEntry g_stringTable[] = {\n${body}};\nconst unsigned g_stringTableSize = sizeof(g_stringTable) / sizeof(g_stringTable[0]);\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
