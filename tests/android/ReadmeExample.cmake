# Compiles the Java example of the README against the application's classes.
# Usage: cmake -DREADME=README.md -DCLASSPATH=... -DJAVAC=javac -DOUT=dir -P ReadmeExample.cmake
file(READ "${README}" text)
string(FIND "${text}" "```java\n" start)
if(start LESS 0)
  message(FATAL_ERROR "The README has no Java example")
endif()
math(EXPR start "${start} + 8")
string(SUBSTRING "${text}" ${start} -1 rest)
string(FIND "${rest}" "```" end)
string(SUBSTRING "${rest}" 0 ${end} example)
file(MAKE_DIRECTORY "${OUT}")
file(WRITE "${OUT}/FloorplanView.java" "${example}")
execute_process(COMMAND "${JAVAC}" --release 8 -Xlint:all,-options -Werror -cp "${CLASSPATH}"
                        -d "${OUT}" "${OUT}/FloorplanView.java"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The README's Java example does not compile")
endif()
