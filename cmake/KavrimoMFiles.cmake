# The M-files that ship beside every build of the module: the help file
# kavrimo.m and the companion functions, all in toolbox/. Every module route
# (Octave, the Windows cross build, FindMatlab) lays them out the same way.

set(KAVRIMO_TOOLBOX_DIR ${CMAKE_CURRENT_LIST_DIR}/../toolbox)
cmake_path(NORMAL_PATH KAVRIMO_TOOLBOX_DIR)

# kavrimo_ship_mfiles(<target> <dir>): copies every user M-file of toolbox/
# (every toolbox/*.m but the build script build_matlab.m) into <dir>, beside
# the module that <target> builds there, whenever <target> is built. A file
# added to toolbox/ is picked up at the next build (the glob re-runs).
function(kavrimo_ship_mfiles target dir)
  file(GLOB mfiles CONFIGURE_DEPENDS ${KAVRIMO_TOOLBOX_DIR}/*.m)
  list(FILTER mfiles EXCLUDE REGEX "/build_matlab\\.m$")
  set(shipped "")
  foreach(mfile IN LISTS mfiles)
    cmake_path(GET mfile FILENAME name)
    add_custom_command(OUTPUT ${dir}/${name}
      COMMAND ${CMAKE_COMMAND} -E copy ${mfile} ${dir}/${name}
      DEPENDS ${mfile}
      COMMENT "${name} beside ${target}"
      VERBATIM)
    list(APPEND shipped ${dir}/${name})
  endforeach()
  add_custom_target(${target}_mfiles ALL DEPENDS ${shipped})
  add_dependencies(${target} ${target}_mfiles)
endfunction()
