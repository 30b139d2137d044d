# Compresses a file at build time the way Debian wants manual pages and changelogs: at the
# highest level, without the file's name and time stamp, so the same input gives the same bytes.
#
# Included, it gives qm_add_gzip_command(INPUT OUTPUT). Run as a script (cmake -P) with
# -DGZIP=… -DINPUT=… -DOUTPUT=…, it does the compressing; that keeps shell redirection out of the build.

if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND "${GZIP}" -9 -n -c "${INPUT}" OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    file(REMOVE "${OUTPUT}")
    message(FATAL_ERROR "gzip could not compress ${INPUT}: ${result}")
  endif()
  return()
endif()

find_program(QM_GZIP gzip)
if(NOT QM_GZIP)
  message(FATAL_ERROR "gzip (Debian package gzip) compresses the manual page and the changelog; install it")
endif()

function(qm_add_gzip_command input output)
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -DGZIP=${QM_GZIP} -DINPUT=${input} -DOUTPUT=${output} -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    DEPENDS ${input} ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    COMMENT "Compressing ${output}"
    VERBATIM)
endfunction()
