# The release artefacts, made from the modules' own targets so that no list
# of sources is written twice:
#   kavrimo_octave_package  (Linux build) package/kavrimo-<version>.tar.gz,
#                           Octave's package, compiled by `pkg install`;
#   kavrimo_win64_zip       (cross build) package/kavrimo-<version>-win64.zip,
#                           the MATLAB folder for 64-bit Windows.
# Included after the modules' targets exist; scripts/package.sh copies both to
# dist/.

set(KAVRIMO_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(KAVRIMO_PACKAGE_WORK_DIR ${PROJECT_BINARY_DIR}/package)
set(KAVRIMO_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# Every archive's files carry this time, so that the same sources give the same bytes.
set(kavrimo_package_mtime "${KAVRIMO_RELEASE_DATE} 00:00:00")
find_program(KAVRIMO_DPKG_QUERY dpkg-query DOC "Debian's dpkg-query, which names the package of a linked or included file")

# kavrimo_link_closure(<target> <out>): the static and object libraries that
# <target> links, directly or through other libraries, first to last.
function(kavrimo_link_closure target out)
  set(queue ${target})
  set(seen "")
  set(found "")
  while(queue)
    list(POP_FRONT queue item)
    if(item MATCHES "^\\$<LINK_ONLY:(.+)>$")
      set(item ${CMAKE_MATCH_1})
    endif()
    if(NOT TARGET ${item})
      continue()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(type ${item} TYPE)
    if(NOT item STREQUAL target AND type MATCHES "^(STATIC|OBJECT)_LIBRARY$")
      list(APPEND found ${item})
    endif()
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${item} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(usage ${item} INTERFACE_LINK_LIBRARIES)
    if(usage)
      list(APPEND links ${usage})
    endif()
    list(APPEND queue ${links})
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# kavrimo_describe_target(<target> <file>): writes, at generate time, what it
# takes to compile <target>'s sources (evaluated for this build's compiler):
# its options, definitions and include directories, its own and those that
# its libraries pass on, and each source with its own options.
function(kavrimo_describe_target target file)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  get_target_property(type ${target} TYPE)
  set(text "set(type ${type})\n")
  string(APPEND text "set(options [==[$<TARGET_PROPERTY:${target},COMPILE_OPTIONS>]==])\n")
  string(APPEND text "set(definitions [==[$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>]==])\n")
  string(APPEND text "set(includes [==[$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>]==])\n")
  set(visibility "")
  get_target_property(preset ${target} CXX_VISIBILITY_PRESET)
  if(preset)
    list(APPEND visibility -fvisibility=${preset})
  endif()
  get_target_property(inlines ${target} VISIBILITY_INLINES_HIDDEN)
  if(inlines)
    list(APPEND visibility -fvisibility-inlines-hidden)
  endif()
  string(APPEND text "set(visibility [==[${visibility}]==])\n")
  set(objects "")
  set(count 0)
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<TARGET_OBJECTS:([^>]+)>$")
      list(APPEND objects ${CMAKE_MATCH_1})
      continue()
    elseif(source MATCHES "\\$<")
      message(FATAL_ERROR "${target}: the source '${source}' is a generator expression "
                          "that the package cannot follow")
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
    if(NOT path MATCHES "\\.(cpp|cc|cxx)$")
      continue()  # headers and .def files: the headers come with the scan
    endif()
    get_source_file_property(file_options ${path} TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
    get_source_file_property(file_definitions ${path} TARGET_DIRECTORY ${target} COMPILE_DEFINITIONS)
    foreach(var file_options file_definitions)
      if(NOT ${var})
        set(${var} "")
      endif()
    endforeach()
    string(APPEND text "set(source_${count} [==[${path}]==])\n"
                       "set(source_${count}_options [==[${file_options}]==])\n"
                       "set(source_${count}_definitions [==[${file_definitions}]==])\n")
    math(EXPR count "${count} + 1")
  endforeach()
  string(APPEND text "set(source_count ${count})\nset(object_libraries [==[${objects}]==])\n")
  file(GENERATE OUTPUT ${file} CONTENT "${text}" TARGET ${target})
endfunction()

# ---------------------------------------------------------------------------
# The Octave package: DESCRIPTION, COPYING, INDEX, inst/ (the toolbox's
# M-files, private/ below), src/ (the modules' sources and the headers they
# include, and a Makefile that builds them with mkoctfile --mex). The
# Makefile builds the modules into inst/ in the toolbox's layout, which
# `pkg install` copies to the package's folder as it is: kavrimo.mex beside
# its help file kavrimo.m, on the path (left in src/, pkg would copy it to the
# architecture-dependent folder, away from kavrimo.m, and `help kavrimo` would
# find nothing), each companion's module in private/, beside the M-files that
# call it and hidden from the user.
if(KAVRIMO_BUILD_OCTAVE AND NOT WIN32 AND NOT KAVRIMO_SANITIZE AND NOT KAVRIMO_BUILD_FUZZERS)
  set(name kavrimo-${PROJECT_VERSION})
  set(work ${KAVRIMO_PACKAGE_WORK_DIR}/octave)
  set(stage ${work}/${name})
  set(KAVRIMO_OCTAVE_PACKAGE ${KAVRIMO_PACKAGE_WORK_DIR}/${name}.tar.gz)
  add_custom_target(kavrimo_octave_package ALL DEPENDS ${KAVRIMO_OCTAVE_PACKAGE})
  kavrimo_ship_mfiles(kavrimo_octave_package ${stage}/inst)

  # One description per module and per library it is made of.
  set(descriptions "")
  set(described "")
  set(package_sources "")
  foreach(module IN LISTS KAVRIMO_MEX_MODULES)
    set(target ${module}_octave_module)
    kavrimo_module_dir(${module} top dir)
    kavrimo_link_closure(${target} libraries)
    get_target_property(module_sources ${target} SOURCES)
    set(object_libraries "")
    foreach(source IN LISTS module_sources)
      if(source MATCHES "^\\$<TARGET_OBJECTS:([^>]+)>$")
        list(APPEND object_libraries ${CMAKE_MATCH_1})
      endif()
    endforeach()
    set(archives "")
    foreach(library IN LISTS libraries)
      get_target_property(type ${library} TYPE)
      if(type STREQUAL "OBJECT_LIBRARY")
        list(APPEND object_libraries ${library})
      else()
        list(APPEND archives ${library})
      endif()
    endforeach()
    # What the module links that is no target of the project: Octave's
    # libraries, linked by name from mkoctfile's OCTLIBDIR.
    get_target_property(links ${target} LINK_LIBRARIES)
    get_filename_component(octave_libdir ${KAVRIMO_OCTINTERP_LIBRARY} DIRECTORY)
    set(system_libraries "")
    foreach(link IN LISTS links)
      if(TARGET ${link})
        continue()
      elseif(link MATCHES "^${octave_libdir}/lib([^/]+)\\.so$")
        list(APPEND system_libraries -l${CMAKE_MATCH_1})
      else()
        message(FATAL_ERROR "${target} links '${link}', which the Octave package cannot name")
      endif()
    endforeach()
    set(file ${work}/describe/${module}.module.cmake)
    file(GENERATE OUTPUT ${file} CONTENT
"set(module ${module})
set(destination ${dir})
set(object_libraries [==[${object_libraries}]==])
set(archives [==[${archives}]==])
set(link_options [==[$<TARGET_PROPERTY:${target},LINK_OPTIONS>]==])
set(system_libraries [==[${system_libraries}]==])
" TARGET ${target})
    list(APPEND descriptions ${file})
    foreach(library IN LISTS object_libraries archives)
      if(NOT library IN_LIST described)
        list(APPEND described ${library})
        kavrimo_describe_target(${library} ${work}/describe/${library}.target.cmake)
        get_target_property(dir ${library} SOURCE_DIR)
        get_target_property(sources ${library} SOURCES)
        foreach(source IN LISTS sources)
          cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
          list(APPEND package_sources ${path})
        endforeach()
      endif()
    endforeach()
  endforeach()

  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  set(build_flags ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}})
  separate_arguments(build_flags UNIX_COMMAND "${build_flags}")
  # The package's Makefile turns the core's SIMD lanes (the definition
  # KAVRIMO_LANES of response/CMakeLists.txt, with the instruction-set files'
  # flags) on only where the installing machine's compiler takes those flags.
  set(script ${KAVRIMO_PACKAGING_DIR}/octave_package.cmake)
  set(templates ${KAVRIMO_PACKAGING_DIR}/octave/DESCRIPTION.in ${KAVRIMO_TOOLBOX_DIR}/Contents.m.in)
  add_custom_command(OUTPUT ${KAVRIMO_OCTAVE_PACKAGE}
    COMMAND ${CMAKE_COMMAND}
            "-DMODULES=${KAVRIMO_MEX_MODULES}" -DDESCRIBE_DIR=${work}/describe
            -DSTAGE=${stage} -DPACKAGE=${KAVRIMO_OCTAVE_PACKAGE}
            -DDEPFILE=${work}/package.d
            "-DMFILES=${kavrimo_octave_package_MFILES}"
            -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DBINARY_DIR=${PROJECT_BINARY_DIR}
            -DCXX=${CMAKE_CXX_COMPILER} "-DBUILD_FLAGS=${build_flags}"
            "-DIMPLICIT_INCLUDES=${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES}"
            -DDPKG_QUERY=${KAVRIMO_DPKG_QUERY} -DLANES_DEFINITION=KAVRIMO_LANES
            -DVERSION=${PROJECT_VERSION} -DDATE=${KAVRIMO_RELEASE_DATE}
            -DLICENSE=${KAVRIMO_LICENSE} -DPACKAGING_DIR=${KAVRIMO_PACKAGING_DIR}
            -DTOOLBOX=${KAVRIMO_TOOLBOX_DIR} "-DMTIME=${kavrimo_package_mtime}"
            -P ${script}
    DEPENDS ${script} ${KAVRIMO_PACKAGING_DIR}/headers.cmake ${templates} ${KAVRIMO_LICENSE}
            ${descriptions} ${package_sources}
            ${kavrimo_octave_package_MFILES}
    DEPFILE ${work}/package.d
    COMMENT "The Octave package ${name}.tar.gz"
    VERBATIM)
endif()

# ---------------------------------------------------------------------------
# The MATLAB folder for 64-bit Windows, zipped: kavrimo/ with kavrimo.mexw64
# and the public M-files at the top, the companions' modules and the private
# M-files in private/, LICENSE, NOTICES.txt and the licences of the MinGW-w64
# runtime parts that the modules contain, and README.txt.
if(WIN32 AND TARGET kavrimo_mexw64)
  set(name kavrimo-${PROJECT_VERSION}-win64)
  set(work ${KAVRIMO_PACKAGE_WORK_DIR}/win64)
  set(stage ${work}/kavrimo)
  set(KAVRIMO_WIN64_ZIP ${KAVRIMO_PACKAGE_WORK_DIR}/${name}.zip)
  add_custom_target(kavrimo_win64_zip ALL DEPENDS ${KAVRIMO_WIN64_ZIP})
  kavrimo_ship_mfiles(kavrimo_win64_zip ${stage})
  set(modules "")
  set(module_files "")
  # Every library the modules are made of, described for the scan of the
  # headers they include: a header-only library's code is in the modules,
  # and its licence ships with them.
  set(described "")
  set(library_sources "")
  foreach(module IN LISTS KAVRIMO_MEX_MODULES)
    kavrimo_module_dir(${module} ${stage} dir)
    list(APPEND modules $<TARGET_FILE:${module}_mexw64>=${dir}/${module}.mexw64)
    list(APPEND module_files $<TARGET_FILE:${module}_mexw64>)
    add_dependencies(kavrimo_win64_zip ${module}_mexw64)
    kavrimo_link_closure(${module}_mexw64 libraries)
    foreach(library IN LISTS libraries)
      if(NOT library IN_LIST described)
        list(APPEND described ${library})
        kavrimo_describe_target(${library} ${work}/describe/${library}.target.cmake)
        list(APPEND library_sources ${work}/describe/${library}.target.cmake)
      endif()
    endforeach()
  endforeach()
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  set(build_flags ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}})
  separate_arguments(build_flags UNIX_COMMAND "${build_flags}")
  # The runtime parts that MinGW-w64 links into every module (-static-libgcc
  # -static-libstdc++ and its start-up code), whose packages' licences ship.
  set(runtime "")
  foreach(part libstdc++.a libgcc.a libgcc_eh.a dllcrt2.o libmingw32.a libmingwex.a)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${part}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    file(REAL_PATH ${path} path)
    list(APPEND runtime ${path})
  endforeach()
  set(script ${KAVRIMO_PACKAGING_DIR}/win64_zip.cmake)
  set(templates ${KAVRIMO_PACKAGING_DIR}/win64/README.txt.in ${KAVRIMO_PACKAGING_DIR}/win64/NOTICES.txt.in)
  add_custom_command(OUTPUT ${KAVRIMO_WIN64_ZIP}
    COMMAND ${CMAKE_COMMAND} "-DMODULES=${modules}" -DSTAGE=${stage} -DZIP=${KAVRIMO_WIN64_ZIP}
            "-DMFILES=${kavrimo_win64_zip_MFILES}" "-DRUNTIME=${runtime}"
            "-DLIBRARIES=${described}" -DDESCRIBE_DIR=${work}/describe
            -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DBINARY_DIR=${PROJECT_BINARY_DIR}
            -DCXX=${CMAKE_CXX_COMPILER} "-DBUILD_FLAGS=${build_flags}"
            "-DIMPLICIT_INCLUDES=${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES}"
            -DDPKG_QUERY=${KAVRIMO_DPKG_QUERY}
            -DVERSION=${PROJECT_VERSION} -DDATE=${KAVRIMO_RELEASE_DATE}
            -DLICENSE=${KAVRIMO_LICENSE} -DPACKAGING_DIR=${KAVRIMO_PACKAGING_DIR}
            "-DMTIME=${kavrimo_package_mtime}" -P ${script}
    DEPENDS ${script} ${KAVRIMO_PACKAGING_DIR}/headers.cmake ${templates} ${KAVRIMO_LICENSE}
            ${kavrimo_win64_zip_MFILES} ${module_files} ${library_sources}
    COMMENT "The MATLAB folder for 64-bit Windows, ${name}.zip"
    VERBATIM)
endif()
