# Runs `vtstore create` twice and `vtstore list` on a fresh VANTREL_ROOT and checks what they
# print and leave on disk, that a list that cannot be written fails, that a command line naming
# no command is refused without making the data root, and that no home of the user's own is no
# place for one.
file(REMOVE_RECURSE ${WORK})
set(ENV{VANTREL_ROOT} ${WORK})
set(DATA ${WORK}/Morvane/Vantrel/DATA)

function(run expected_rc)
  execute_process(COMMAND ${VTSTORE} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL expected_rc)
    message(FATAL_ERROR "vtstore ${ARGN}: exit ${rc}, expected ${expected_rc}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

run(2)
run(2 --help)
run(2 list extra)
run(2 create)
if(EXISTS ${WORK})
  message(FATAL_ERROR "a refused command line made ${WORK}")
endif()

run(0 create "Plant 1")
string(STRIP "${out}" first)
if(NOT first MATCHES "^${DATA}/[0-9A-F]+-[0-9A-F]+-[0-9A-F]+-[0-9A-F]+-[0-9A-F]+$")
  message(FATAL_ERROR "create printed '${first}'")
endif()
if(NOT EXISTS ${first}/fileidx.db OR NOT IS_DIRECTORY ${first}/FILES)
  message(FATAL_ERROR "no storage in ${first}")
endif()
file(READ ${first}/fileidx.db head LIMIT 16 HEX)
if(NOT head STREQUAL "5f4d52564e5f444154415f46494c4500")  # "_MRVN_DATA_FILE\0"
  message(FATAL_ERROR "the index does not carry the data-file header: '${head}'")
endif()

run(0 create Lab)
string(STRIP "${out}" second)
run(1 create Lab)

run(0 list)
get_filename_component(dir1 ${first} NAME)
get_filename_component(dir2 ${second} NAME)
set(expected "Plant 1\t${dir1}\tOK\t\nLab\t${dir2}\tOK\tcurrent\n")
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "list printed:\n${out}\nexpected:\n${expected}")
endif()

# Without VANTREL_ROOT and XDG_DATA_HOME, a home that every user may write in (as /tmp is) holds no
# data root: the command is refused, says to set VANTREL_ROOT, and makes nothing there.
file(MAKE_DIRECTORY ${WORK}/shared)
execute_process(COMMAND chmod 1777 ${WORK}/shared)
execute_process(COMMAND env -i HOME=${WORK}/shared ${VTSTORE} list RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "VANTREL_ROOT" OR EXISTS ${WORK}/shared/.local)
  message(FATAL_ERROR "vtstore list in a home every user may write in: exit ${rc}\n${out}${err}")
endif()

# XDG_DATA_HOME is held to the same rules, made yet or not: one every user may write in holds no
# data root either, and the words name it.
file(MAKE_DIRECTORY ${WORK}/home)
foreach(xdg ${WORK}/shared ${WORK}/shared/data)
  execute_process(COMMAND env -i HOME=${WORK}/home XDG_DATA_HOME=${xdg} ${VTSTORE} list RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 1 OR NOT err MATCHES "XDG_DATA_HOME names, ${xdg}," OR NOT err MATCHES "VANTREL_ROOT"
     OR EXISTS ${WORK}/shared/Morvane OR EXISTS ${WORK}/shared/data OR EXISTS ${WORK}/home/.local)
    message(FATAL_ERROR "vtstore list with XDG_DATA_HOME=${xdg}: exit ${rc}\n${out}${err}")
  endif()
endforeach()

# What stands in the place of the data root's lock file is named in the words a database's file in
# the way is told with, and left as it is.
file(REMOVE ${DATA}/dslist.lock)
execute_process(COMMAND mkfifo ${DATA}/dslist.lock)
execute_process(COMMAND ${VTSTORE} list RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "${DATA}/dslist.lock is a FIFO, not a regular file: remove it")
  message(FATAL_ERROR "vtstore list with a FIFO at the root's lock: exit ${rc}\n${out}${err}")
endif()
file(REMOVE ${DATA}/dslist.lock)
file(WRITE ${WORK}/elsewhere.lock "")
file(CREATE_LINK ${WORK}/elsewhere.lock ${DATA}/dslist.lock SYMBOLIC)
execute_process(COMMAND ${VTSTORE} list RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "${DATA}/dslist.lock is a symbolic link, not a regular file: remove it"
   OR NOT IS_SYMLINK ${DATA}/dslist.lock)
  message(FATAL_ERROR "vtstore list with a link at the root's lock: exit ${rc}\n${out}${err}")
endif()
file(REMOVE ${DATA}/dslist.lock)

# Output that cannot be written makes the command fail.
if(EXISTS /dev/full)
  execute_process(COMMAND ${VTSTORE} list RESULT_VARIABLE rc OUTPUT_FILE /dev/full ERROR_VARIABLE err)
  if(rc EQUAL 0)
    message(FATAL_ERROR "vtstore list to a full device exited 0")
  endif()
endif()
file(REMOVE_RECURSE ${WORK})
