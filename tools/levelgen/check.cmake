# Regenerates every level into a scratch folder and fails when a committed level file differs, so a change
# to a description, the settings or the generator is never left without its levels. Run by ctest
# (LevelsMatchTheirDescriptions):
#   cmake -DLEVELGEN=<levelgen> -DSOURCE_DIR=<repository> -DSCRATCH=<folder> -P tools/levelgen/check.cmake
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(COMMAND ${LEVELGEN} ${SOURCE_DIR}/tools/levelgen ${SCRATCH} RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "levelgen failed (${rc})")
endif()
file(GLOB made RELATIVE ${SCRATCH} ${SCRATCH}/*.json)
foreach(f IN LISTS made)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SCRATCH}/${f} ${SOURCE_DIR}/content/levels/${f}
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(SEND_ERROR "content/levels/${f} is not what tools/levelgen makes of its description: run "
                       "levelgen tools/levelgen content/levels")
  endif()
endforeach()
