#Runs vtstore's file commands on a fresh VANTREL_ROOT: a run of three generated files imports
#as one batch, a second import finds them stored, trash / restore / purge move one of them(printing
#"0" and the path of each file moved), the query prints its rows on the standard output and its
#refusals on the error output, and bad arguments are refused.
file(REMOVE_RECURSE ${WORK}) set(ENV{VANTREL_ROOT} ${WORK}) file(MAKE_DIRECTORY ${WORK} / src)

    function(run expected_rc) execute_process(COMMAND ${
        ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err) if (NOT rc EQUAL expected_rc)
        message(FATAL_ERROR "${ARGN}: exit ${rc}, expected ${expected_rc}\n${out}${err}") endif() set(
            out "${out}" PARENT_SCOPE) set(err "${err}" PARENT_SCOPE) endfunction()

            run(0 ${VTRECGEN} newer-- records 20 --count 3 --start 1700000000 --serial CLI1 ${WORK} / src) run(
                0 ${VTSTORE} create
                    Plant) run(0 ${VTSTORE} import Plant ${WORK} / src / 000001.DAE ${WORK} /
                               src / 000002.DAE ${WORK} / src /
                               000003.DAE) set(expected
                                               "0\tFILES/CLI1/2023/11/000001.DAE\t${WORK}/src/000001.DAE\n"
                                               "0\tFILES/CLI1/2023/11/000002.DAE\t${WORK}/src/000002.DAE\n"
                                               "0\tFILES/CLI1/2023/11/000003.DAE\t${WORK}/src/000003.DAE\n") string(JOIN "" expected ${
                expected}) if (NOT out STREQUAL
                                   expected) message(FATAL_ERROR
                                                     "import printed:\n${out}\nexpected:\n${expected}") endif()

#The last run printed exactly these on its standard output and its error output.
                function(expect_printed what expected_out expected_err) if (
                    NOT out
                        STREQUAL expected_out OR NOT err STREQUAL
                            expected_err) message(FATAL_ERROR
                                                  "${what} printed:\n${out}${err}") endif() endfunction()

                    run(0 ${VTSTORE} query Plant instruments) expect_printed(
                        "query of the instruments"
                        "CLI1\tQR4100\t\tCLI1_QR4100\n"
                        "") run(0 ${VTSTORE} query Plant files)
                        string(REGEX MATCHALL "[^\n]+" lines "${out}") list(LENGTH lines count) if (
                            NOT count EQUAL 3 OR NOT out
                                MATCHES
                            "^000001.DAE\t133444736000000000\t133444736190000000\t")
                            message(FATAL_ERROR "query of the files printed:\n${out}") endif() run(2 ${VTSTORE} query Plant bogus) expect_printed(
                                "query of an unknown list"
                                ""
                                "vtstore: unknown list kind 'bogus'\n") run(1 ${VTSTORE} query Nowhere files)
                                expect_printed(
                                    "query of an unknown storage"
                                    ""
                                    "vtstore: no storage 'Nowhere'\n")

#Stored already; a missing file fails the command but not the others.
                                    run(1 ${VTSTORE} import Plant ${WORK} / src / 000002.DAE ${WORK} / src /
                                        missing
                                            .DAE) if (NOT out STREQUAL
                                                      "28\tFILES/CLI1/2023/11/000002.DAE\t${WORK}/src/000002.DAE\n1\t\t${WORK}/src/missing.DAE\n")
                                        message(FATAL_ERROR "second import printed:\n${out}") endif()

                                            run(0 ${VTSTORE} files Plant) string(REGEX MATCHALL "[^\n]+" lines "${out}") list(
                                                LENGTH lines
                                                    count) string(REGEX REPLACE
                                                                  "[^\t\n]*\t([^\n]*)\n"
                                                                  "\\1;" batches
                                                                  "${out}") list(REMOVE_DUPLICATES batches)
                                                list(LENGTH batches batchCount) if (
                                                    NOT count EQUAL 3 OR NOT batchCount
                                                        EQUAL 1) message(FATAL_ERROR
                                                                         "files printed (expected three files of one batch):\n${out}") endif()

                                                    run(0 ${VTSTORE} trash Plant FILES / CLI1 / 2023 /
                                                        11 / 000002.DAE) run(0 ${VTSTORE} import Plant ${
                                                                                 WORK} /
                                                                             src /
                                                                             000002.DAE) if (NOT out MATCHES
                                                                                             "^29\tTRASH/CLI1/2023/11/000002.DAE\t")
                                                        message(
                                                            FATAL_ERROR
                                                            "import of a deleted file printed:\n${out}") endif()
                                                            run(0 ${VTSTORE} restore Plant TRASH / CLI1 /
                                                                2023 / 11 /
                                                                000002.DAE) if (NOT out STREQUAL
                                                                                "0\tTRASH/CLI1/2023/11/000002.DAE\n")
                                                                message(
                                                                    FATAL_ERROR
                                                                    "restore printed:\n${out}") endif()
                                                                    file(GLOB restored ${WORK} / Morvane /
                                                                         Vantrel /
                                                                         DATA /*/FILES/CLI1/2023/11/000002.DAE)
                               if(NOT restored)
                                 message(FATAL_ERROR "restore left no file under FILES")
                               endif()
                               run(0 ${VTSTORE} purge Plant FILES/CLI1/2023/11/000003.DAE)
                               if(EXISTS ${WORK}/Morvane/Vantrel/DATA/*/ FILES /
                                                                         CLI1 /
                                                                         2023 /
                                                                         11 /
                                                                         000003.DAE) message(FATAL_ERROR
                                                                                             "purge left the file") endif()
                                                                        run(0 ${VTSTORE} files Plant) string(
                                                                            REGEX MATCHALL
                                                                            "[^\n]+" lines
                                                                            "${out}")
                                                                            list(LENGTH lines count) if (
                                                                                NOT count EQUAL 2)
                                                                                message(
                                                                                    FATAL_ERROR
                                                                                    "files after the purge printed:\n${out}")
                                                                                    endif()

#A recording whose name carries a terminal's escape sequences (as a name made on a card may) is
#printed as the operation log writes it, its control characters as "\xHH" : no raw escape reaches
#the terminal of whoever lists the storage.
                                                                                        string(ASCII 27 esc) set(
                                                                                            named
                                                                                            "${esc}[31mred${esc}[0m.DAE")
                                                                                            set(printed
                                                                                                "\\\\x1B\\[31mred\\\\x1B\\[0m\\.DAE") #as
    a regular expression file(MAKE_DIRECTORY ${WORK} / esc)
        run(0 ${VTRECGEN} newer-- records 20 --count 1 --start 1710000000 --serial ESC1 ${WORK} / esc)
            file(RENAME ${WORK} / esc / 000001.DAE "${WORK}/esc/${named}")
                run(0 ${VTSTORE} import Plant
                    "${WORK}/esc/${named}") if (out MATCHES "${esc}" OR NOT out MATCHES
                                                            "^0\tFILES/ESC1/[0-9/]+${printed}\t")
                    message(FATAL_ERROR "import of a name with escapes printed:\n${out}") endif()
                        foreach (listing files query) if (listing STREQUAL "files")
                            run(0 ${VTSTORE} files Plant) else() run(0 ${VTSTORE} query Plant files)
                                endif() if (out MATCHES "${esc}" OR NOT out MATCHES "${printed}")
                                    message(FATAL_ERROR "${listing} printed a name with escapes as:\n${out}")
                                        endif() endforeach()

                                            run(1 ${VTSTORE} purge Plant OTHER / x)
                                                run(1 ${VTSTORE} trash Nowhere FILES /
                                                    x) if (NOT err MATCHES "no storage named 'Nowhere'")
                                                    message(FATAL_ERROR "unknown storage: ${err}") endif()
                                                        run(2 ${VTSTORE} import Plant)
                                                            run(2 ${VTSTORE} import)
                                                                run(2 ${VTSTORE} trash Plant)
                                                                    run(2 ${VTSTORE} files Plant extra)
                                                                        file(REMOVE_RECURSE ${WORK})
