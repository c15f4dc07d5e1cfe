# 32-bit ARM Linux, as phones run it: `char` is unsigned and `size_t` has 4 bytes. Only the
# static libraries of src/ are built this way, to compile the engine as a phone would; there are
# no ARM copies of the dependencies to link against.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)

# The dependencies' headers are the same on every processor, but the host's include folder also
# holds its own C library. A folder of links to just those headers keeps that out of sight.
set(KV_CROSS_HEADERS "${CMAKE_BINARY_DIR}/cross-headers")
foreach(header rapidjson tinyxml2.h stb GLES2 GLES3 EGL KHR)
  if(EXISTS "/usr/include/${header}" AND NOT EXISTS "${KV_CROSS_HEADERS}/${header}")
    file(MAKE_DIRECTORY "${KV_CROSS_HEADERS}")
    file(CREATE_LINK "/usr/include/${header}" "${KV_CROSS_HEADERS}/${header}" SYMBOLIC)
  endif()
endforeach()

set(CMAKE_FIND_ROOT_PATH "${KV_CROSS_HEADERS}" /usr/arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(RAPIDJSON_INCLUDE_DIR "${KV_CROSS_HEADERS}" CACHE PATH "")
set(STB_INCLUDE_DIR "${KV_CROSS_HEADERS}/stb" CACHE PATH "")
set(TINYXML2_INCLUDE_DIR "${KV_CROSS_HEADERS}" CACHE PATH "")
# Named only: nothing is linked.
set(TINYXML2_LIBRARY tinyxml2 CACHE FILEPATH "")
set(TESS2_LIBRARY tess2 CACHE FILEPATH "")
# Java runs on the host.
set(OKHTTP_JAR /usr/share/java/okhttp.jar CACHE FILEPATH "")
set(OKIO_JAR /usr/share/java/okio.jar CACHE FILEPATH "")
