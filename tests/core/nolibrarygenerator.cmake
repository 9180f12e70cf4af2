# Fails when a game file calls one of the C library's random generators: their sequences
# differ between C libraries, so a match drawing from them plays differently in each build.
# cmake -DNM=nm -DFILES="lib.a;binary" -P nolibrarygenerator.cmake
set(GENERATORS rand srand rand_r random srandom initstate setstate random_r srandom_r
               initstate_r setstate_r)
list(JOIN GENERATORS "|" alternatives)
set(found "")
foreach(file ${FILES})
  # An archive's objects list their own symbols; a linked binary lists what it imports.
  if(file MATCHES "\\.a$")
    set(dynamic "")
  else()
    set(dynamic -D)
  endif()
  execute_process(COMMAND ${NM} ${dynamic} --undefined-only ${file} OUTPUT_VARIABLE symbols
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} could not list ${file}")
  endif()
  string(REGEX MATCHALL "[ \t]U (${alternatives})(@[^\n]*)?\n" calls "${symbols}")
  foreach(call ${calls})
    string(STRIP "${call}" call)
    list(APPEND found "${file}: ${call}")
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " lines)
  message(FATAL_ERROR "the game calls the C library's generator:\n  ${lines}")
endif()
list(LENGTH FILES count)
message(STATUS "none of the C library's generators called in ${count} files")
