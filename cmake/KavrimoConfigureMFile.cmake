# The version fields of a shipped M-file: @KAVRIMO_VERSION@ and @KAVRIMO_DATE@
# (dd-mmm-yyyy, as MATLAB's Contents.m writes it) replaced, every other byte
# kept. Included for kavrimo_configure_mfile_text; run as a script it writes
# one file:
#   cmake -DIN=... -DOUT=... -DVERSION=1.0.0 -DDATE=2026-12-22 -P KavrimoConfigureMFile.cmake
cmake_minimum_required(VERSION 3.25)

# kavrimo_matlab_date(<iso> <out>): 2026-12-22 as 22-Dec-2026.
function(kavrimo_matlab_date iso out)
  if(NOT iso MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "release date '${iso}' is not YYYY-MM-DD")
  endif()
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  math(EXPR index "${CMAKE_MATCH_2} - 1")
  list(GET months ${index} month)
  set(${out} "${CMAKE_MATCH_3}-${month}-${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# kavrimo_configure_mfile_text(<text> <version> <iso-date> <out>)
function(kavrimo_configure_mfile_text text version date out)
  kavrimo_matlab_date(${date} matlab_date)
  string(REPLACE "@KAVRIMO_VERSION@" "${version}" text "${text}")
  string(REPLACE "@KAVRIMO_DATE@" "${matlab_date}" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  foreach(var IN ITEMS IN OUT VERSION DATE)
    if(NOT DEFINED ${var})
      message(FATAL_ERROR "${var} not given")
    endif()
  endforeach()
  file(READ ${IN} text)
  kavrimo_configure_mfile_text("${text}" ${VERSION} ${DATE} text)
  file(WRITE ${OUT} "${text}")
endif()
