# Lays out and tars the Octave package from the build's descriptions of its
# modules (cmake/KavrimoPackage.cmake): the sources each module is made of,
# the headers they include (found by the compiler's own dependency scan), a
# src/Makefile with every module's source list and per-file flags, and
# DESCRIPTION, COPYING and INDEX. Run by the target kavrimo_octave_package.
cmake_minimum_required(VERSION 3.25)

foreach(var MODULES DESCRIBE_DIR STAGE PACKAGE DEPFILE MFILES SOURCE_DIR BINARY_DIR CXX
            LANES_DEFINITION VERSION DATE LICENSE PACKAGING_DIR TOOLBOX MTIME)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} not given")
  endif()
endforeach()

# The Makefile's own compile flags: the build type's (-O3 -DNDEBUG for a
# Release build), C++20, and strict IEEE arithmetic on every file.
set(base_flags ${BUILD_FLAGS} -std=c++20 -ffp-contract=off -fno-fast-math)
include(${PACKAGING_DIR}/headers.cmake)

# shell_words(<list> <out>): the list as one line of the Makefile's shell.
function(shell_words list out)
  set(words "")
  foreach(word IN LISTS list)
    if(word MATCHES "['\"$\\\\ ]")
      message(FATAL_ERROR "the flag '${word}' would need quoting in the package's Makefile")
    endif()
    string(APPEND words " ${word}")
  endforeach()
  string(STRIP "${words}" words)
  set(${out} "${words}" PARENT_SCOPE)
endfunction()

# ---------------------------------------------------------------------------
# The libraries and modules, as the build described them.
set(libraries "")
set(makefile_modules "")
set(scanned "")        # every file the sources include
set(copies "")         # pairs source=package path, the sources and the project's headers
foreach(module IN LISTS MODULES)
  include(${DESCRIBE_DIR}/${module}.module.cmake)
  set(module_${module}_destination ${destination})
  set(module_${module}_objects ${object_libraries})
  set(module_${module}_archives ${archives})
  set(module_${module}_link ${link_options})
  set(module_${module}_libraries ${system_libraries})
  foreach(library IN LISTS object_libraries archives)
    if(NOT library IN_LIST libraries)
      list(APPEND libraries ${library})
    endif()
  endforeach()
endforeach()

# describe_library(<name>): reads the library's description into
# library_<name>_* variables: its flags for the Makefile, its sources with
# their own flags, and the headers that the compiler finds for each.
macro(describe_library name)
  include(${DESCRIBE_DIR}/${name}.target.cmake)
  package_options("${options}" kept scan_options)
  set(flags ${kept} ${visibility})
  foreach(definition IN LISTS definitions)
    list(APPEND flags -D${definition})
  endforeach()
  set(scan_includes "")
  foreach(dir IN LISTS includes)
    list(APPEND scan_includes -I${dir})
    package_path(${dir} rel)
    if(NOT rel STREQUAL "")
      list(APPEND flags -I${rel})
    else()
      list(APPEND external_roots ${dir})   # Octave's, mkoctfile's own; or a library's
    endif()
  endforeach()
  set(library_${name}_type ${type})
  set(library_${name}_flags ${flags})
  set(library_${name}_sources "")
  math(EXPR last "${source_count} - 1")
  if(source_count GREATER 0)
    foreach(i RANGE ${last})
      set(source ${source_${i}})
      package_path(${source} rel)
      if(rel STREQUAL "")
        message(FATAL_ERROR "${name}: the source ${source} is outside the project")
      endif()
      list(APPEND copies "${source}=${rel}")
      package_options("${source_${i}_options}" file_flags scan_file_options)
      foreach(definition IN LISTS source_${i}_definitions)
        list(APPEND file_flags -D${definition})
        list(APPEND scan_file_options -D${definition})
      endforeach()
      list(APPEND library_${name}_sources ${rel})
      set(file_${rel}_flags ${file_flags})
      scan_headers(deps ${source} ${base_flags} ${scan_options} ${scan_file_options} ${flags} ${scan_includes})
      list(APPEND scanned ${deps})
    endforeach()
  endif()
endmacro()

set(external_roots ${IMPLICIT_INCLUDES})
foreach(library IN LISTS libraries)
  describe_library(${library})
endforeach()

# ---------------------------------------------------------------------------
# The included headers: the project's are copied at their paths; the
# compiler's, the C library's and Octave's are the installing machine's own;
# any other (a header-only library's) is copied under external/ with its
# licence, which must not be the GPL.
set(system_packages "^(libc6-dev|linux-libc-dev|libstdc\\+\\+-[0-9]+-dev|libgcc-[0-9]+-dev|gcc-[0-9]+|g\\+\\+-[0-9]+|liboctave-dev|octave-dev|libclang-common-[0-9]+-dev|libclang-[0-9]+-dev)$")
list(REMOVE_DUPLICATES scanned)
set(outside "")
set(headers "")
foreach(dep IN LISTS scanned)
  package_path(${dep} rel)
  if(rel STREQUAL "")
    list(APPEND outside ${dep})
  else()
    list(APPEND copies "${dep}=${rel}")
    list(APPEND headers ${rel})
  endif()
endforeach()
set(external_packages "")
set(external_headers "")
if(outside)
  header_owners(owner ${outside})
  foreach(dep IN LISTS outside)
    set(owner ${owner_${dep}})
    if(owner MATCHES "${system_packages}")
      continue()
    endif()
    # Its path below the longest include directory that holds it.
    set(best "")
    foreach(root IN LISTS external_roots)
      cmake_path(IS_PREFIX root "${dep}" NORMALIZE holds)
      string(LENGTH "${root}" length)
      string(LENGTH "${best}" best_length)
      if(holds AND length GREATER best_length)
        set(best ${root})
      endif()
    endforeach()
    if(best STREQUAL "")
      message(FATAL_ERROR "${dep} (${owner}) lies under no include directory of the build")
    endif()
    cmake_path(RELATIVE_PATH dep BASE_DIRECTORY ${best} OUTPUT_VARIABLE rel)
    list(APPEND copies "${dep}=external/${rel}")
    list(APPEND headers external/${rel})
    list(APPEND external_headers ${dep})
    if(NOT owner IN_LIST external_packages)
      list(APPEND external_packages ${owner})
    endif()
  endforeach()
endif()

# ---------------------------------------------------------------------------
# The package's folder, inst/ already holding the shipped M-files.
file(REMOVE_RECURSE ${STAGE}/src ${STAGE}/DESCRIPTION ${STAGE}/COPYING ${STAGE}/INDEX)
file(GLOB_RECURSE installed ${STAGE}/inst/*)
foreach(file IN LISTS installed)
  if(NOT file IN_LIST MFILES)
    file(REMOVE ${file})   # left from an M-file since removed
  endif()
endforeach()
foreach(pair IN LISTS copies)
  string(REGEX MATCH "^([^=]+)=(.+)$" _ "${pair}")
  configure_file(${CMAKE_MATCH_1} ${STAGE}/src/${CMAKE_MATCH_2} COPYONLY)
endforeach()

# COPYING: kavrimo's licence, then each included library's.
file(READ ${LICENSE} copying)
foreach(owner IN LISTS external_packages)
  library_notice(${owner} notice)
  file(READ ${notice} text)
  configure_file(${notice} ${STAGE}/src/external/${owner}.copyright COPYONLY)
  string(APPEND copying "\n\n--------------------------------------------------------------------\n"
         "src/external/ holds headers of ${owner} (Debian), which the modules\n"
         "include; its copyright file follows.\n\n${text}")
endforeach()
file(WRITE ${STAGE}/COPYING "${copying}")

file(READ ${PACKAGING_DIR}/octave/DESCRIPTION.in description)
string(REPLACE "@KAVRIMO_VERSION@" "${VERSION}" description "${description}")
string(REPLACE "@KAVRIMO_RELEASE_DATE@" "${DATE}" description "${description}")
file(WRITE ${STAGE}/DESCRIPTION "${description}")

# INDEX: Contents.m's headings and functions, in its order.
file(STRINGS ${TOOLBOX}/Contents.m.in contents)
list(GET contents 0 title)
string(REGEX REPLACE "^%[ ]*[^ ]+[ ]+" "" title "${title}")
set(index "kavrimo >> ${title}\n")
list(SUBLIST contents 2 -1 contents)
set(line_functions "")
foreach(line IN LISTS contents)
  if(line MATCHES "^% ([^ ].*)$")
    if(line_functions)
      string(APPEND index " ${line_functions}\n")
      set(line_functions "")
    endif()
    string(APPEND index "${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^%[ ]+([A-Za-z0-9_]+)[ ]+- ")
    string(APPEND line_functions " ${CMAKE_MATCH_1}")
  endif()
endforeach()
if(line_functions)
  string(APPEND index " ${line_functions}\n")
endif()
string(REPLACE "  " " " index "${index}")
file(WRITE ${STAGE}/INDEX "${index}")

# src/Makefile: one rule compiles every file, with the common flags, its
# library's and its own (an instruction-set file's -m flags, as the build
# gives each source, where the installing compiler takes them); the lists of libraries, objects and modules are the
# build's targets, so that nothing here names a file.
set(make "# Builds kavrimo's MEX modules with Octave's mkoctfile (pkg install runs it).
# Written by kavrimo's CMake build from its targets: every library's sources
# and flags, each file's own flags (FILE_ISA_FLAGS, FILE_FLAGS), every module
# and what it links. The modules go where the toolbox's layout puts them, which
# pkg install then copies as it is: kavrimo.mex to ../inst/, beside its help
# file kavrimo.m (Octave shows a module's help from the M-file beside it), and
# each companion's module to ../inst/private/, beside the private M-files,
# reached only by the M-files that call it.
.DEFAULT_GOAL := all
MKOCTFILE ?= mkoctfile
AR := $(shell $(MKOCTFILE) -p AR)
OCTLIBDIR := $(shell $(MKOCTFILE) -p OCTLIBDIR)
CXX := $(shell $(MKOCTFILE) -p CXX)
")
shell_words("${base_flags}" words)
if(external_headers)
  string(APPEND words " -Iexternal")
endif()
string(APPEND make "KAVRIMO_CXXFLAGS := ${words}\n")
shell_words("${headers}" words)
string(APPEND make "HEADERS := ${words}\n")
shell_words("${libraries}" words)
string(APPEND make "LIBRARIES := ${words}\n\n")

set(products "")
set(file_rules "")
set(isa_flags "")
set(lanes_word "")   # the core's definition that turns its SIMD lanes on
set(rules "")
set(extensions "")
foreach(library IN LISTS libraries)
  shell_words("${library_${library}_flags}" words)
  if(words MATCHES "(^| )(-D${LANES_DEFINITION}(=[^ ]*)?)( |$)")
    set(lanes_word ${CMAKE_MATCH_2})
    string(REPLACE "${lanes_word}" "$(LANES_DEFINITION)" words "${words}")
  endif()
  string(APPEND make "FLAGS_${library} = ${words}\n")   # = : LANES_DEFINITION comes below
  set(objects "")
  foreach(rel IN LISTS library_${library}_sources)
    string(REGEX MATCH "[.][a-z]+$" extension "${rel}")
    if(NOT extension IN_LIST extensions)
      list(APPEND extensions ${extension})
    endif()
    string(REGEX REPLACE "[.][a-z]+$" ".o" object "obj/${library}/${rel}")
    list(APPEND objects ${object})
    # A file's -m flags (its instruction set's) apart from its other flags.
    set(file_isa "")
    set(file_other "")
    foreach(flag IN LISTS file_${rel}_flags)
      if(flag MATCHES "^-m")
        list(APPEND file_isa ${flag})
        if(NOT flag IN_LIST isa_flags)
          list(APPEND isa_flags ${flag})
        endif()
      else()
        list(APPEND file_other ${flag})
      endif()
    endforeach()
    if(file_isa)
      shell_words("${file_isa}" file_words)
      string(APPEND file_rules "${object}: FILE_ISA_FLAGS := ${file_words}\n")
    endif()
    if(file_other)
      shell_words("${file_other}" file_words)
      string(APPEND file_rules "${object}: FILE_FLAGS := ${file_words}\n")
    endif()
  endforeach()
  shell_words("${objects}" words)
  string(APPEND make "OBJECTS_${library} := ${words}\n")
  if(library_${library}_type STREQUAL "STATIC_LIBRARY")
    string(APPEND rules "obj/lib${library}.a: $(OBJECTS_${library})\n\t@rm -f $@\n\t$(AR) rcs $@ $^\n\n")
  endif()
endforeach()
shell_words("${isa_flags}" isa_words)
string(APPEND make "\n# The files with flags of their own: the instruction-set files' -m flags\n"
       "# (FILE_ISA_FLAGS), any other (FILE_FLAGS).\n"
       "FILE_ISA_FLAGS :=\nFILE_FLAGS :=\n${file_rules}\n"
       "# The -m flags where the compiler takes them (x86-64), and with them the core's\n"
       "# SIMD lanes, chosen at run time from the CPU; elsewhere (Arm, say) those files\n"
       "# compile empty and every engine runs scalar, with the same results.\n"
       "ISA_FLAGS := ${isa_words}\n"
       "# GCC for 64-bit Windows (Octave's own there) cannot align the stack to 32\n"
       "# bytes, yet may spill AVX registers with aligned moves: there the assembler\n"
       "# makes every such move unaligned, as for the CMake build's Windows modules\n"
       "# (response/CMakeLists.txt), and an assembler without that option leaves the\n"
       "# lanes off.\n"
       "ifneq ($(findstring mingw,$(shell $(CXX) -dumpmachine)),)\n"
       "AVX_FLAGS := -Wa,-muse-unaligned-vector-move\n"
       "endif\n"
       "LANES := $(shell $(CXX) $(ISA_FLAGS) $(AVX_FLAGS) -x c++ -c /dev/null -o /dev/null >/dev/null 2>&1 && echo yes)\n"
       "LANES_DEFINITION := $(if $(LANES),${lanes_word})\n\n"
       "# The one compile rule, for each library's objects: obj/<library>/<source>.o.\n"
       "define compile\n")
foreach(extension IN LISTS extensions)
  string(APPEND make "obj/$(1)/%.o: %${extension} $$(HEADERS)\n"
         "\t@mkdir -p $$(@D)\n"
         "\tCXXFLAGS='$$(KAVRIMO_CXXFLAGS) $$(FLAGS_$(1)) $$(FILE_FLAGS) $$(if $$(LANES),$$(FILE_ISA_FLAGS) $$(if $$(filter -mavx%,$$(FILE_ISA_FLAGS)),$$(AVX_FLAGS)))' $$(MKOCTFILE) -c $$< -o $$@\n")
endforeach()
string(APPEND make "endef\n$(foreach library,$(LIBRARIES),$(eval $(call compile,$(library))))\n\n")
# The modules' link options (GNU ld's, on the build's Linux), each used where
# the installing machine's linker takes it.
set(link_options "")
foreach(module IN LISTS MODULES)
  foreach(option IN LISTS module_${module}_link)
    if(option MATCHES "^(LINKER|SHELL):")
      message(FATAL_ERROR "${module}: the link option '${option}' is not written out for mkoctfile")
    endif()
    if(NOT option IN_LIST link_options)
      list(APPEND link_options ${option})
    endif()
  endforeach()
endforeach()
shell_words("${link_options}" words)
string(APPEND make "# The modules' link options (GNU ld's: -Bsymbolic and --exclude-libs keep all\n"
       "# but mexFunction inside a module, --no-undefined checks every name taken\n"
       "# from Octave), each used where the linker takes it; the macOS linker, say,\n"
       "# takes none, and links the modules without them.\n"
       "LINK_OPTIONS := ${words}\n"
       "LINK_OPTIONS_TAKEN := $(foreach option,$(LINK_OPTIONS),$(if $(shell $(CXX) -shared -fPIC -x c++ /dev/null -o /dev/null $(option) >/dev/null 2>&1 && echo yes),$(option)))\n\n")
foreach(module IN LISTS MODULES)
  string(REPLACE "top" "../inst" product_dir ${module_${module}_destination})
  set(product ${product_dir}/${module}.mex)
  list(APPEND products ${product})
  set(inputs "")
  foreach(library IN LISTS module_${module}_objects)
    list(APPEND inputs "$(OBJECTS_${library})")
  endforeach()
  foreach(library IN LISTS module_${module}_archives)
    list(APPEND inputs obj/lib${library}.a)
  endforeach()
  list(JOIN inputs " " input_words)
  shell_words("${module_${module}_link}" link_words)
  shell_words("${module_${module}_libraries}" library_words)
  string(APPEND rules "${product}: ${input_words}\n\t@mkdir -p $(@D)\n"
         "\t$(MKOCTFILE) --mex -o $@ ${input_words} $(filter $(LINK_OPTIONS_TAKEN),${link_words}) "
         "${library_words} -L$(OCTLIBDIR)\n\n")
endforeach()
list(JOIN products " " product_words)
string(APPEND make "all: ${product_words}\n\n${rules}clean:\n\trm -rf obj ${product_words}\n\n.PHONY: all clean\n")
file(WRITE ${STAGE}/src/Makefile "${make}")

# ---------------------------------------------------------------------------
# The archive: one folder kavrimo-<version>/, as pkg install expects.
cmake_path(GET STAGE PARENT_PATH work)
cmake_path(GET STAGE FILENAME top)
file(GLOB_RECURSE files RELATIVE ${work} ${STAGE}/*)
list(SORT files)
file(REMOVE ${PACKAGE})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar czf ${PACKAGE} --mtime=${MTIME} -- ${files}
                WORKING_DIRECTORY ${work} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "could not write ${PACKAGE}")
endif()

# The headers, for the build to remake the package when one changes.
set(depfile "${PACKAGE}:")
foreach(dep IN LISTS scanned)
  package_path(${dep} rel)
  if(NOT rel STREQUAL "" OR dep IN_LIST external_headers)
    string(REPLACE " " "\\ " dep "${dep}")
    string(APPEND depfile " \\\n  ${dep}")
  endif()
endforeach()
file(WRITE ${DEPFILE} "${depfile}\n")
list(LENGTH files count)
message(STATUS "${PACKAGE}: ${count} files; external headers of: ${external_packages}")
