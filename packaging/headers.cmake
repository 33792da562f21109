# What the two artefacts' scripts (octave_package.cmake, win64_zip.cmake)
# share: the project's files as the package names them, the build's compile
# options taken apart, the headers a source includes (the compiler's own
# dependency scan), and the Debian package and licence of a header from
# outside the project. Needs SOURCE_DIR, BINARY_DIR, CXX and DPKG_QUERY.

# package_path(<file> <out>): where a file of the project goes under src/:
# a generated one under generated/, a source at its path in the repository;
# empty for a file of neither.
function(package_path file out)
  cmake_path(IS_PREFIX BINARY_DIR "${file}" NORMALIZE in_binary)
  cmake_path(IS_PREFIX SOURCE_DIR "${file}" NORMALIZE in_source)
  if(in_binary)
    cmake_path(RELATIVE_PATH file BASE_DIRECTORY ${BINARY_DIR} OUTPUT_VARIABLE rel)
    set(rel generated/${rel})
  elseif(in_source)
    cmake_path(RELATIVE_PATH file BASE_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE rel)
  else()
    set(rel "")
  endif()
  if(in_source AND (rel STREQUAL "" OR rel STREQUAL "."))
    set(rel .)
  endif()
  set(${out} "${rel}" PARENT_SCOPE)
endfunction()

# package_options(<list> <make> <scan>): compile options as the build gives
# them (a SHELL: group split into its words), for the Makefile in <make> and
# for the dependency scan in <scan>. Compiler warnings are the developers'
# business, not an installing user's (-Wa, -Wl and -Wp, pass options on and
# stay). An include directory (-I, -isystem, -idirafter, -iquote, the path
# attached or the next word) of the project is written relative to src/; any
# other is left out of the Makefile, since the headers found there are the
# installing machine's own or copied under external/, and is kept in
# external_roots, below which those copies are named.
function(package_options list make scan)
  set(words "")
  foreach(option IN LISTS list)
    if(option MATCHES "^SHELL:(.*)$")
      separate_arguments(group UNIX_COMMAND "${CMAKE_MATCH_1}")
      list(APPEND words ${group})
    else()
      list(APPEND words "${option}")
    endif()
  endforeach()
  set(kept "")
  set(scanned_words "")
  set(roots ${external_roots})
  set(pending "")
  set(include_flag "^(-I|-isystem|-idirafter|-iquote)")
  foreach(word IN LISTS words)
    if(NOT pending STREQUAL "")
      set(flag ${pending})
      set(dir ${word})
      set(pending "")
    elseif(word MATCHES "${include_flag}$")
      set(pending ${word})
      continue()
    elseif(word MATCHES "${include_flag}(.+)$")
      set(flag ${CMAKE_MATCH_1})
      set(dir ${CMAKE_MATCH_2})
    else()
      list(APPEND scanned_words ${word})
      if(NOT (word MATCHES "^-W" AND NOT word MATCHES "^-W[alp],"))
        list(APPEND kept ${word})
      endif()
      continue()
    endif()
    list(APPEND scanned_words ${flag}${dir})
    package_path(${dir} rel)
    if(rel STREQUAL "")
      list(APPEND roots ${dir})
    else()
      list(APPEND kept ${flag}${rel})
    endif()
  endforeach()
  if(NOT pending STREQUAL "")
    message(FATAL_ERROR "the option ${pending} ends the options '${list}' without its directory")
  endif()
  set(${make} ${kept} PARENT_SCOPE)
  set(${scan} ${scanned_words} PARENT_SCOPE)
  set(external_roots ${roots} PARENT_SCOPE)
endfunction()

# scan_headers(<out> <source> <compile words>...): every file that <source>
# includes, directly or not, as the compiler finds them with those words.
function(scan_headers out source)
  execute_process(COMMAND ${CXX} -M -MT object ${ARGN} ${source}
                  OUTPUT_VARIABLE deps ERROR_VARIABLE error RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the dependency scan of ${source} failed:\n${error}")
  endif()
  string(REPLACE "\\\n" " " deps "${deps}")
  string(REGEX REPLACE "^object:" "" deps "${deps}")
  string(STRIP "${deps}" deps)
  string(REGEX REPLACE "[ \t\n]+" ";" deps "${deps}")
  set(found "")
  foreach(dep IN LISTS deps)
    cmake_path(ABSOLUTE_PATH dep BASE_DIRECTORY ${SOURCE_DIR} NORMALIZE)
    if(NOT dep STREQUAL source AND NOT dep IN_LIST found)
      list(APPEND found ${dep})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# header_owners(<prefix> <file>...): <prefix>_<file>, for each file, names
# the Debian package that holds it (by its path or the path it links to);
# a file of no package is an error, since its licence is unknown.
function(header_owners prefix)
  if(NOT DPKG_QUERY)
    message(FATAL_ERROR "dpkg-query, which names the package of a header from outside the project, was not found")
  endif()
  # One query for all: "package[:arch][, package...]: path" per file found.
  set(queried "")
  foreach(file IN LISTS ARGN)
    file(REAL_PATH ${file} real)
    list(APPEND queried ${file} ${real})
  endforeach()
  list(REMOVE_DUPLICATES queried)
  execute_process(COMMAND ${DPKG_QUERY} -S ${queried} OUTPUT_VARIABLE owners ERROR_QUIET)
  string(REGEX REPLACE "\n$" "" owners "${owners}")
  string(REPLACE "\n" ";" owners "${owners}")
  foreach(line IN LISTS owners)
    if(line MATCHES "^([^ :]+)(:[a-z0-9]+)?(, [^:]+)*: (/.*)$")
      set("owner_${CMAKE_MATCH_4}" ${CMAKE_MATCH_1})
    endif()
  endforeach()
  foreach(file IN LISTS ARGN)
    file(REAL_PATH ${file} real)
    if(DEFINED "owner_${file}")
      set(${prefix}_${file} ${owner_${file}} PARENT_SCOPE)
    elseif(DEFINED "owner_${real}")
      set(${prefix}_${file} ${owner_${real}} PARENT_SCOPE)
    else()
      message(FATAL_ERROR "${file}, included by a module, belongs to no Debian package: its licence is unknown")
    endif()
  endforeach()
endfunction()

# library_notice(<package> <out>): the copyright file of a Debian package
# whose headers the modules include, which names their licences; a package
# with any part under the GPL is refused, as the modules would then be.
function(library_notice package out)
  set(notice /usr/share/doc/${package}/copyright)
  if(NOT EXISTS ${notice})
    message(FATAL_ERROR "no licence notice (${notice}) for the headers of ${package}")
  endif()
  file(STRINGS ${notice} licences REGEX "^License:")
  foreach(licence IN LISTS licences)
    if(licence MATCHES "GPL")
      message(FATAL_ERROR "the modules include headers of ${package}, which are under the GPL (${licence})")
    endif()
  endforeach()
  set(${out} ${notice} PARENT_SCOPE)
endfunction()
