# Runs the include check on one small tree per case and compares its verdict and message.
# Run as: cmake -DCHECK=<layers.cmake> -DWORK=<scratch folder> -P check_test.cmake
cmake_minimum_required(VERSION 3.25)

set(failed "")

# check(name EXPECT ok|fail [SAYS text...] FILES path content [path content...])
function(check name)
  cmake_parse_arguments(C "" "EXPECT" "SAYS;FILES" ${ARGN})
  set(root ${WORK}/${name})
  file(REMOVE_RECURSE ${root})
  # Every folder holds a header, so only the case's own lines can be at fault.
  foreach(layer words scan store app)
    file(WRITE ${root}/${layer}/base.h "#pragma once\n")
  endforeach()
  while(C_FILES)
    list(POP_FRONT C_FILES path content)
    file(WRITE ${root}/${path} "${content}")
  endwhile()
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -P ${CHECK}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(verdict ok)
  if(NOT code EQUAL 0)
    set(verdict fail)
  endif()
  if(NOT verdict STREQUAL C_EXPECT)
    list(APPEND failed "${name}: expected ${C_EXPECT}, got ${verdict}:\n${out}")
  endif()
  foreach(text IN LISTS C_SAYS)
    string(FIND "${out}" "${text}" at)
    if(at EQUAL -1)
      list(APPEND failed "${name}: the message lacks \"${text}\":\n${out}")
    endif()
  endforeach()
  set(failed "${failed}" PARENT_SCOPE)
endfunction()

check(clean EXPECT ok FILES
  app/model.cpp "#include \"app/base.h\"\n#include \"store/base.h\"\n#include <QtCore/QObject>\n#include <sys/stat.h>\n"
  store/sub/deep.h "#include \"scan/base.h\"\n// #include \"../app/base.h\" in a comment\n")
check(crossing EXPECT fail SAYS "store/format.cpp:3: #include \"app/base.h\"" "store/ may include: words tree scan json" FILES
  store/format.cpp "#include \"store/base.h\"\n\n#include \"app/base.h\"\n")
check(crossing_from_the_bottom EXPECT fail SAYS "words/wording.h:2:" "none of the other folders" FILES
  words/wording.h "#pragma once\n  #  include <store/base.h>\n")
check(climbing EXPECT fail SAYS "app/model.cpp:4: #include \"../store/base.h\"" "climbs" FILES
  app/model.cpp "#include \"app/base.h\"\n#include \"store/base.h\"\n\n#include \"../store/base.h\"\n")
check(climbing_within_a_path EXPECT fail SAYS "scan/sub/walk.cpp:1:" FILES
  scan/sub/walk.cpp "#include \"sub/../../app/base.h\"\n")
# Each fault keeps its own line and reason.
check(climbing_then_crossing EXPECT fail
  SAYS "store/trend.cpp:1: #include \"../app/base.h\"  (climbs out of its folder: name it from the source root)"
       "store/trend.cpp:2: #include \"app/base.h\"  (store/ may include: words tree scan json)"
  FILES store/trend.cpp "#include \"../app/base.h\"\n#include \"app/base.h\"\n")
# The same wrong line twice is told at each place.
check(repeated EXPECT fail SAYS "store/a.cpp:1:" "store/a.cpp:3:" FILES
  store/a.cpp "#include \"app/base.h\"\n\n#include \"app/base.h\"\n")

if(failed)
  list(JOIN failed "\n" text)
  message(FATAL_ERROR "${text}")
endif()
