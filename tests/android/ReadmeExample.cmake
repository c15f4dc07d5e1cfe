# Compiles the Java example of the README against the application's classes and the
# declarations of the Android platform that it uses.
# Usage: cmake -DREADME=README.md -DCLASSPATH=... -DANDROID_API=dir -DJAVAC=javac -DOUT=dir
#        -P ReadmeExample.cmake
file(READ "${README}" text)
string(FIND "${text}" "```java\n" start)
if(start LESS 0)
  message(FATAL_ERROR "The README has no Java example")
endif()
math(EXPR start "${start} + 8")
string(SUBSTRING "${text}" ${start} -1 rest)
string(FIND "${rest}" "```" end)
string(SUBSTRING "${rest}" 0 ${end} example)
if(NOT example MATCHES "public final class ([A-Za-z]+)")
  message(FATAL_ERROR "The README's Java example has no public class")
endif()
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
file(WRITE "${OUT}/${CMAKE_MATCH_1}.java" "${example}")
file(GLOB_RECURSE platform "${ANDROID_API}/*.java")
execute_process(COMMAND "${JAVAC}" --release 8 -Xlint:all,-options -Werror -cp "${CLASSPATH}"
                        -d "${OUT}" "${OUT}/${CMAKE_MATCH_1}.java" ${platform}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The README's Java example does not compile")
endif()
