# The JDK of the Java bridge and its tests: javac and java, and jni.h of the
# same JDK (CMake's own search could pick another installed one).
find_package(Java 17 REQUIRED COMPONENTS Runtime Development)
if(NOT DEFINED JAVA_HOME AND NOT DEFINED ENV{JAVA_HOME})
  get_filename_component(kv_javac "${Java_JAVAC_EXECUTABLE}" REALPATH)
  get_filename_component(kv_jdk_bin "${kv_javac}" DIRECTORY)
  get_filename_component(JAVA_HOME "${kv_jdk_bin}" DIRECTORY)
endif()
find_package(JNI REQUIRED COMPONENTS JVM)
