# The toolbox's layout beside every build of the modules: the public M-files
# of toolbox/ (the help file kavrimo.m and the companion functions) at the
# top with the module kavrimo, and what only the toolbox calls (the
# companions' compiled entries and toolbox/private/*.m) in private/ below it,
# which MATLAB and Octave search only for the functions of the folder above.
# Every module route (Octave, the Windows cross build, FindMatlab) lays them
# out the same way.

set(KAVRIMO_TOOLBOX_DIR ${CMAKE_CURRENT_LIST_DIR}/../toolbox)
cmake_path(NORMAL_PATH KAVRIMO_TOOLBOX_DIR)
set(KAVRIMO_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# kavrimo_module_dir(<module> <dir> <out>): where <module> goes in a toolbox
# laid out in <dir>: kavrimo, the one users call, at the top; every other
# module, a companion's compiled entry, in private/.
function(kavrimo_module_dir module dir out)
  if(module STREQUAL "kavrimo")
    set(${out} ${dir} PARENT_SCOPE)
  else()
    set(${out} ${dir}/private PARENT_SCOPE)
  endif()
endfunction()

# kavrimo_ship_mfiles(<target> <dir>): copies every M-file of toolbox/ but
# the build script build_matlab.m into <dir>, and every toolbox/private/*.m
# into <dir>/private, whenever <target> is built; X.m.in (kavrimo_version,
# Contents) becomes X.m. Each file gets the project's version and release
# date in place of @KAVRIMO_VERSION@ and @KAVRIMO_DATE@
# (KavrimoConfigureMFile.cmake), every other byte kept. A file added to
# toolbox/ is picked up at the next build (the glob re-runs). The shipped
# files' paths are left in <target>_MFILES.
function(kavrimo_ship_mfiles target dir)
  kavrimo_toolbox_mfiles(mfiles)
  set(script ${KAVRIMO_CMAKE_DIR}/KavrimoConfigureMFile.cmake)
  set(shipped "")
  foreach(name IN LISTS mfiles)
    string(REGEX REPLACE "\\.in$" "" shipped_name ${name})
    add_custom_command(OUTPUT ${dir}/${shipped_name}
      COMMAND ${CMAKE_COMMAND} -DIN=${KAVRIMO_TOOLBOX_DIR}/${name} -DOUT=${dir}/${shipped_name}
              -DVERSION=${PROJECT_VERSION} -DDATE=${KAVRIMO_RELEASE_DATE} -P ${script}
      DEPENDS ${KAVRIMO_TOOLBOX_DIR}/${name} ${script}
      COMMENT "${shipped_name} beside ${target}"
      VERBATIM)
    list(APPEND shipped ${dir}/${shipped_name})
  endforeach()
  add_custom_target(${target}_mfiles ALL DEPENDS ${shipped})
  add_dependencies(${target} ${target}_mfiles)
  set(${target}_MFILES ${shipped} PARENT_SCOPE)
endfunction()

# kavrimo_toolbox_mfiles(<out>): the shipped M-files and templates of
# toolbox/, relative to it (private/ ones with their folder).
function(kavrimo_toolbox_mfiles out)
  file(GLOB mfiles CONFIGURE_DEPENDS RELATIVE ${KAVRIMO_TOOLBOX_DIR}
       ${KAVRIMO_TOOLBOX_DIR}/*.m ${KAVRIMO_TOOLBOX_DIR}/*.m.in
       ${KAVRIMO_TOOLBOX_DIR}/private/*.m ${KAVRIMO_TOOLBOX_DIR}/private/*.m.in)
  list(REMOVE_ITEM mfiles build_matlab.m)
  set(${out} ${mfiles} PARENT_SCOPE)
endfunction()
