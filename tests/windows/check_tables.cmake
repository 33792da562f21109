# Checks the export and import tables of a module (kavrimo.mexw64, ...; objdump -p):
#   - it is a 64-bit Windows DLL whose only export is mexFunction;
#   - it imports from libmx.dll and libmex.dll only operations that
#     matrix_interface.h declares (mx... from libmx, mex... from libmex), and
#     otherwise only from the C runtime and KERNEL32.dll: no MinGW runtime DLL;
#   - libmx.def and libmex.def, from which the import libraries are made, list
#     exactly the header's operations;
#   - a module that takes scratch memory from mxMalloc also imports mxFree,
#     which gives it back.
#   cmake -DOBJDUMP=... -DMODULE=... -DHEADER=... -DDEF_DIR=... -P check_tables.cmake
cmake_minimum_required(VERSION 3.25)  # IN_LIST, quoted arguments not dereferenced

foreach(var OBJDUMP MODULE HEADER DEF_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} not given")
  endif()
endforeach()

set(failures "")
macro(fail text)
  string(APPEND failures "  ${text}\n")
endmacro()

# The header's operations, by MATLAB's split: mx... in libmx, mex... in libmex;
# mexFunction is the module's own entry point.
file(STRINGS ${HEADER} declarations REGEX "^[A-Za-z].*[ *](mex|mx)[A-Za-z0-9_]+\\(")
set(header_libmx "")
set(header_libmex "")
foreach(line IN LISTS declarations)
  string(REGEX MATCH "(mex|mx)[A-Za-z0-9_]+\\(" name "${line}")
  string(REPLACE "(" "" name "${name}")
  if(name STREQUAL "mexFunction")
    continue()
  elseif(name MATCHES "^mex")
    list(APPEND header_libmex ${name})
  else()
    list(APPEND header_libmx ${name})
  endif()
endforeach()
if(NOT header_libmx OR NOT header_libmex)
  message(FATAL_ERROR "no mx or mex operations found in ${HEADER}")
endif()

# The .def files list the same names.
foreach(lib libmx libmex)
  file(STRINGS ${DEF_DIR}/${lib}.def def_lines)
  set(def_names "")
  set(in_exports FALSE)
  foreach(line IN LISTS def_lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "EXPORTS")
      set(in_exports TRUE)
    elseif(in_exports AND line MATCHES "^[A-Za-z_]")
      list(APPEND def_names ${line})
    endif()
  endforeach()
  set(expected ${header_${lib}})
  list(SORT expected)
  list(SORT def_names)
  if(NOT def_names STREQUAL expected)
    fail("${lib}.def lists [${def_names}], matrix_interface.h declares [${expected}]")
  endif()
endforeach()

execute_process(COMMAND ${OBJDUMP} -p ${MODULE} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${MODULE} failed")
endif()
# One list element per line: no ';', and no brackets, which group list elements.
string(REPLACE ";" "," dump "${dump}")
string(REPLACE "[" "<" dump "${dump}")
string(REPLACE "]" ">" dump "${dump}")
string(REPLACE "\n" ";" lines "${dump}")

if(NOT dump MATCHES "file format pei-x86-64")
  fail("not a 64-bit Windows image")
endif()

# Exports: the lines "<   0> name" (brackets replaced) after "[Ordinal/Name Pointer] Table";
# imports: "DLL Name: X" then lines "  <vma>  <hint>  <name>".
set(exports "")
set(dlls "")
set(section "")
set(dll "")
foreach(line IN LISTS lines)
  if(line MATCHES "^<Ordinal/Name Pointer> Table")
    set(section exports)
  elseif(line MATCHES "^The Import Tables")
    set(section imports)
  elseif(line MATCHES "^The (Function Table|Export Tables)|^PE File Base Relocations")
    set(section "")
  elseif(section STREQUAL "exports" AND line MATCHES "^[ \t]+< *[0-9]+> +([^ \t]+)$")
    list(APPEND exports ${CMAKE_MATCH_1})
  elseif(section STREQUAL "imports" AND line MATCHES "^[ \t]*DLL Name: +([^ \t]+)$")
    set(dll ${CMAKE_MATCH_1})
    list(APPEND dlls ${dll})
    string(TOLOWER "${dll}" dll)
    string(MAKE_C_IDENTIFIER "${dll}" dll)
    set(imports_${dll} "")
  elseif(section STREQUAL "imports" AND dll AND line MATCHES "^[ \t]+[0-9a-f]+[ \t]+[0-9]+[ \t]+([^ \t]+)$")
    list(APPEND imports_${dll} ${CMAKE_MATCH_1})
  endif()
endforeach()

message(STATUS "Exports of ${MODULE}: ${exports}")
foreach(dll IN LISTS dlls)
  string(TOLOWER "${dll}" key)
  string(MAKE_C_IDENTIFIER "${key}" key)
  message(STATUS "Imports from ${dll}: ${imports_${key}}")
endforeach()

if(NOT exports STREQUAL "mexFunction")
  fail("exports [${exports}], expected mexFunction only")
endif()

foreach(dll IN LISTS dlls)
  string(TOLOWER "${dll}" lower)
  if(NOT lower MATCHES "^(libmx\\.dll|libmex\\.dll|kernel32\\.dll|msvcrt\\.dll|ucrtbase\\.dll|api-ms-win-crt-[a-z0-9-]+\\.dll)$")
    fail("imports from ${dll}, which is neither MATLAB's, the C runtime nor KERNEL32.dll")
  endif()
endforeach()
foreach(lib libmx libmex)
  if(NOT DEFINED imports_${lib}_dll)
    fail("imports nothing from ${lib}.dll")
  endif()
  foreach(name IN LISTS imports_${lib}_dll)
    if(NOT name IN_LIST header_${lib})
      fail("imports ${name} from ${lib}.dll, which matrix_interface.h does not declare there")
    endif()
  endforeach()
endforeach()

if("mxMalloc" IN_LIST imports_libmx_dll AND NOT "mxFree" IN_LIST imports_libmx_dll)
  fail("imports mxMalloc from libmx.dll but not mxFree")
endif()

if(failures)
  message(FATAL_ERROR "${MODULE} tables:\n${failures}")
endif()
