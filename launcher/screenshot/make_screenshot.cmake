# cmake -DLAUNCHER=... -DENLARGE=... -DSCRIPT=... -DWORK=... -DOUTPUT=... -P make_screenshot.cmake
# Plays the real game headless through the launcher, as a player without a terminal would start
# it, and keeps the frame the script snaps, enlarged for a software centre. The fixed time of day
# seeds the game, so every build makes the same picture.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(level "2p:levs\\harbour\\level3.lev")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${WORK} QZ_PLATFORM=headless
          QZ_TIME_OF_DAY=12:00:00.00 "QZ_TEST_LEVEL=${level}" QZ_SCRIPT=${SCRIPT} ${LAUNCHER}
  INPUT_FILE /dev/null OUTPUT_FILE ${WORK}/run.log ERROR_FILE ${WORK}/run.log
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS ${WORK}/qz/shot.png)
  file(READ ${WORK}/run.log log)
  message(FATAL_ERROR "the screenshot's run of the game failed (${status}):\n${log}")
endif()
get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
execute_process(COMMAND ${ENLARGE} 4 ${WORK}/qz/shot.png ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot enlarge the screenshot")
endif()
