# Checks that a module's directory holds every user M-file of toolbox/ (every
# toolbox/*.m but build_matlab.m), each the same bytes as its source, and not
# the build script.
#   cmake -DTOOLBOX=... -DMODULE_DIR=... -P check_mfiles.cmake
cmake_minimum_required(VERSION 3.25)

foreach(var TOOLBOX MODULE_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} not given")
  endif()
endforeach()

file(GLOB sources RELATIVE ${TOOLBOX} ${TOOLBOX}/*.m)
list(REMOVE_ITEM sources build_matlab.m)
if(NOT "kavrimo.m" IN_LIST sources)
  message(FATAL_ERROR "no kavrimo.m in ${TOOLBOX}")
endif()

set(failures "")
foreach(name IN LISTS sources)
  if(NOT EXISTS ${MODULE_DIR}/${name})
    string(APPEND failures "  ${name} is missing\n")
    continue()
  endif()
  file(SHA256 ${TOOLBOX}/${name} expected)
  file(SHA256 ${MODULE_DIR}/${name} shipped)
  if(NOT shipped STREQUAL expected)
    string(APPEND failures "  ${name} differs from toolbox/${name}\n")
  endif()
endforeach()
if(EXISTS ${MODULE_DIR}/build_matlab.m)
  string(APPEND failures "  build_matlab.m, the build script, is shipped\n")
endif()

if(failures)
  message(FATAL_ERROR "${MODULE_DIR}:\n${failures}")
endif()
list(JOIN sources ", " shipped)
message(STATUS "${MODULE_DIR} holds ${shipped}")
