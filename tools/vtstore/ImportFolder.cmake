# Runs `vtstore import-folder` on a fresh VANTREL_ROOT: an automatic run over a folder with a
# sub-folder imports the top files only, a second run with --subfolders only the new one, a run
# with nothing new prints just its start and finish, and bad arguments are refused. A recording
# refused when it arrived damaged is stored once copied again whole with its time kept, and a file
# open of a refused file, or of nothing, fails, saying why every time.
file(REMOVE_RECURSE ${WORK})
set(ENV{VANTREL_ROOT} ${WORK})
file(MAKE_DIRECTORY ${WORK}/src/sub)

function(run expected_rc)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL expected_rc)
    message(FATAL_ERROR "${ARGN}: exit ${rc}, expected ${expected_rc}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# The lines without their date and time.
function(strip_times)
  string(REGEX REPLACE "[0-9][0-9][0-9][0-9]/[0-9][0-9]/[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]  " "" stripped "${out}")
  set(out "${stripped}" PARENT_SCOPE)
endfunction()

run(0 ${VTRECGEN} newer --records 20 --count 2 --start 1700000000 --serial CLI1 ${WORK}/src)
run(0 ${VTRECGEN} newer --records 20 --count 1 --start 1700100000 --serial CLI2 ${WORK}/src/sub)
# Written long ago: an automatic run leaves files alone that changed in the last two seconds.
file(GLOB_RECURSE generated ${WORK}/src/*.DAE)
run(0 touch -m -d @1700200000 ${generated})
run(0 ${VTSTORE} create Plant)

run(0 ${VTSTORE} import-folder Plant ${WORK}/src)
strip_times()
set(expected "I[10314] : START AUTOMATIC IMPORT\n"
             "I[10301] : IMPORT: FILE=${WORK}/src/000001.DAE\n"
             "I[10301] : IMPORT: FILE=${WORK}/src/000002.DAE\n"
             "I[10316] : FINISH IMPORT\n")
string(JOIN "" expected ${expected})
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "first run printed:\n${out}\nexpected:\n${expected}")
endif()

run(0 ${VTSTORE} import-folder Plant ${WORK}/src --subfolders --mode auto)
strip_times()
if(NOT out STREQUAL "I[10314] : START AUTOMATIC IMPORT\nI[10301] : IMPORT: FILE=${WORK}/src/sub/000001.DAE\nI[10316] : FINISH IMPORT\n")
  message(FATAL_ERROR "second run printed:\n${out}")
endif()

run(0 ${VTSTORE} import-folder Plant ${WORK}/src --subfolders)
strip_times()
if(NOT out STREQUAL "I[10314] : START AUTOMATIC IMPORT\nI[10316] : FINISH IMPORT\n")
  message(FATAL_ERROR "third run printed:\n${out}")
endif()

# A file-open run shows stored files without booking or logging them.
run(0 ${VTSTORE} import-folder Plant ${WORK}/src --mode open)
strip_times()
if(NOT out STREQUAL "I[10315] : START FILE OPEN IMPORT\nI[10316] : FINISH IMPORT\n")
  message(FATAL_ERROR "file-open run printed:\n${out}")
endif()

run(2 ${VTSTORE} import-folder Plant ${WORK}/src --mode sometimes)
run(2 ${VTSTORE} import-folder Plant)
run(1 ${VTSTORE} import-folder Nowhere ${WORK}/src)

# A log that cannot be written makes the run a failed one, though it imported its file.
file(MAKE_DIRECTORY ${WORK}/src3)
run(0 ${VTRECGEN} newer --records 20 --count 1 --start 1700300000 --serial CLI3 ${WORK}/src3)
file(GLOB generated3 ${WORK}/src3/*.DAE)
run(0 touch -m -d @1700400000 ${generated3})
file(GLOB_RECURSE logs ${WORK}/Morvane/Vantrel/LOG/*.log)
list(GET logs 0 log)
get_filename_component(log_folder ${log} DIRECTORY)
file(RENAME ${log_folder} ${log_folder}.away)
file(WRITE ${log_folder} "in the way")
run(1 ${VTSTORE} import-folder Plant ${WORK}/src3)
file(REMOVE ${log_folder})
file(RENAME ${log_folder}.away ${log_folder})
run(0 ${VTSTORE} import-folder Plant ${WORK}/src3 --mode open)

# A recording refused when it arrived damaged, and then copied again whole keeping its time (the
# same size and time of change, a new change of status) is stored by the next run; while it stays
# refused, a file open of it fails every time, saying why, and so does one that opens nothing.
file(MAKE_DIRECTORY ${WORK}/whole ${WORK}/src4 ${WORK}/empty)
run(0 ${VTRECGEN} newer --records 20 --count 1 --start 1700500000 --serial CLI4 ${WORK}/whole)
set(whole ${WORK}/whole/000001.DAE)
set(arrived ${WORK}/src4/000001.DAE)
run(0 touch -m -d @1700600000 ${whole})
run(0 cp -p ${whole} ${arrived})
run(0 dd if=/dev/zero of=${arrived} bs=64 count=1 conv=notrunc status=none)
run(0 touch -m -d @1700600000 ${arrived})
run(1 ${VTSTORE} import-folder Plant ${WORK}/src4)
run(0 ${VTSTORE} import-folder Plant ${WORK}/src4)
strip_times()
if(NOT out STREQUAL "I[10314] : START AUTOMATIC IMPORT\nI[10316] : FINISH IMPORT\n")
  message(FATAL_ERROR "a refused file unchanged was read again:\n${out}")
endif()
foreach(attempt 1 2)
  run(1 ${VTSTORE} import-folder Plant ${WORK}/src4 --mode open)
  string(FIND "${out}" "${arrived}" told)
  if(told EQUAL -1)
    message(FATAL_ERROR "file open ${attempt} of a refused file did not say why:\n${out}")
  endif()
endforeach()
run(1 ${VTSTORE} import-folder Plant ${WORK}/empty --mode open)
run(0 cp -p ${whole} ${arrived})
run(0 ${VTSTORE} import-folder Plant ${WORK}/src4)
strip_times()
if(NOT out STREQUAL "I[10314] : START AUTOMATIC IMPORT\nI[10301] : IMPORT: FILE=${arrived}\nI[10316] : FINISH IMPORT\n")
  message(FATAL_ERROR "the file copied again whole was not stored:\n${out}")
endif()
