# Everything is found through ordinary cache variables, so a cross build can point at its own
# copies. Imported targets count as system headers: their warnings are not ours.

find_package(Threads REQUIRED)

find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
add_library(RapidJSON::RapidJSON INTERFACE IMPORTED)
target_include_directories(RapidJSON::RapidJSON INTERFACE "${RAPIDJSON_INCLUDE_DIR}")

find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
add_library(stb::stb INTERFACE IMPORTED)
target_include_directories(stb::stb INTERFACE "${STB_INCLUDE_DIR}")

find_path(TINYXML2_INCLUDE_DIR tinyxml2.h REQUIRED)
find_library(TINYXML2_LIBRARY tinyxml2 REQUIRED)
add_library(TinyXML2::TinyXML2 INTERFACE IMPORTED)
target_include_directories(TinyXML2::TinyXML2 INTERFACE "${TINYXML2_INCLUDE_DIR}")
target_link_libraries(TinyXML2::TinyXML2 INTERFACE "${TINYXML2_LIBRARY}")

# Debian ships libtess2 only under another name and without its header. KV_HAVE_TESSELATOR_H tells
# the geometry whether it has to declare the few functions that it calls.
find_path(TESS2_INCLUDE_DIR tesselator.h PATH_SUFFIXES libtess2 tess2)
find_library(TESS2_LIBRARY NAMES tess2 tess2-tulip-5.4 REQUIRED)
add_library(tess2::tess2 INTERFACE IMPORTED)
target_link_libraries(tess2::tess2 INTERFACE "${TESS2_LIBRARY}")
if(TESS2_INCLUDE_DIR)
  target_include_directories(tess2::tess2 INTERFACE "${TESS2_INCLUDE_DIR}")
  target_compile_definitions(tess2::tess2 INTERFACE KV_HAVE_TESSELATOR_H)
endif()

# Linked by name: the NDK and Mesa both have them on the linker's own path.
add_library(GLES::GLES INTERFACE IMPORTED)
target_link_libraries(GLES::GLES INTERFACE GLESv2 EGL)

# The Java classes that an application includes, and the headers that javac writes for their
# natives. find_package(JNI) needs JAVA_HOME; it is derived from javac when unset.
if(NOT DEFINED ENV{JAVA_HOME})
  find_program(KV_JAVAC javac)
  if(KV_JAVAC)
    get_filename_component(KV_JAVAC "${KV_JAVAC}" REALPATH)
    get_filename_component(KV_JDK "${KV_JAVAC}/../.." ABSOLUTE)
    set(ENV{JAVA_HOME} "${KV_JDK}")
  endif()
endif()
find_package(Java 1.8 COMPONENTS Development REQUIRED)
include(UseJava)
# The natives need only the headers; the tests start a Java VM of their own.
add_library(kv_jni INTERFACE)
if(CMAKE_CROSSCOMPILING AND NOT ANDROID)
  # The JDK's headers are the same on every processor, and nothing runs a VM here.
  target_include_directories(kv_jni SYSTEM INTERFACE "$ENV{JAVA_HOME}/include"
                                                     "$ENV{JAVA_HOME}/include/linux")
elseif(NOT ANDROID)
  find_package(JNI REQUIRED COMPONENTS JVM)
  target_include_directories(kv_jni SYSTEM INTERFACE ${JNI_INCLUDE_DIRS})
endif()
find_jar(OKHTTP_JAR NAMES okhttp PATHS /usr/share/java)
find_jar(OKIO_JAR NAMES okio PATHS /usr/share/java)
