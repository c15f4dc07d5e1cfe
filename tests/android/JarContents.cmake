# Checks what the application's jar carries besides its classes: the version in its manifest
# and the keep rules for shrinkers.
# Usage: cmake -DJAR=kvviewer.jar -DVERSION=x.y.z -DOUT=dir -P JarContents.cmake
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${JAR}" WORKING_DIRECTORY "${OUT}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Cannot unpack ${JAR}")
endif()
file(STRINGS "${OUT}/META-INF/MANIFEST.MF" version REGEX "^Implementation-Version: ")
if(NOT version STREQUAL "Implementation-Version: ${VERSION}")
  message(FATAL_ERROR "The manifest gives '${version}', not version ${VERSION}")
endif()
file(GLOB rules "${OUT}/META-INF/proguard/*.pro")
if(NOT rules)
  message(FATAL_ERROR "The jar ships no keep rules in META-INF/proguard/")
endif()
