# The toolbox's layout beside every build of the modules: the public M-files
# of toolbox/ (the help file kavrimo.m and the companion functions) at the
# top with the module kavrimo, and what only the toolbox calls (the
# companions' compiled entries and toolbox/private/*.m) in private/ below it,
# which MATLAB and Octave search only for the functions of the folder above.
# Every module route (Octave, the Windows cross build, FindMatlab) lays them
# out the same way.

set(KAVRIMO_TOOLBOX_DIR ${CMAKE_CURRENT_LIST_DIR}/../toolbox)
cmake_path(NORMAL_PATH KAVRIMO_TOOLBOX_DIR)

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
# into <dir>/private, whenever <target> is built. A file added to toolbox/ is
# picked up at the next build (the glob re-runs).
function(kavrimo_ship_mfiles target dir)
  file(GLOB mfiles CONFIGURE_DEPENDS RELATIVE ${KAVRIMO_TOOLBOX_DIR}
       ${KAVRIMO_TOOLBOX_DIR}/*.m ${KAVRIMO_TOOLBOX_DIR}/private/*.m)
  list(REMOVE_ITEM mfiles build_matlab.m)
  set(shipped "")
  foreach(name IN LISTS mfiles)
    add_custom_command(OUTPUT ${dir}/${name}
      COMMAND ${CMAKE_COMMAND} -E copy ${KAVRIMO_TOOLBOX_DIR}/${name} ${dir}/${name}
      DEPENDS ${KAVRIMO_TOOLBOX_DIR}/${name}
      COMMENT "${name} beside ${target}"
      VERBATIM)
    list(APPEND shipped ${dir}/${name})
  endforeach()
  add_custom_target(${target}_mfiles ALL DEPENDS ${shipped})
  add_dependencies(${target} ${target}_mfiles)
endfunction()
