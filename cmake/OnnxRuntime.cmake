# ONNX Runtime comes as a prebuilt SDK unpacked by scripts/setup (headers + libonnxruntime.so.1)
# or, for Windows, by scripts/build-windows (headers, onnxruntime.dll and an import library
# made from it: the SDK's C API needs nothing else from MinGW).
set(ONNXRUNTIME_ROOT "" CACHE PATH "Unpacked ONNX Runtime SDK (include/, lib/)")
if(NOT EXISTS "${ONNXRUNTIME_ROOT}/include/onnxruntime_cxx_api.h")
  message(FATAL_ERROR "ONNX Runtime SDK not found in '${ONNXRUNTIME_ROOT}': run scripts/setup")
endif()
add_library(onnxruntime SHARED IMPORTED GLOBAL)
set_target_properties(onnxruntime PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${ONNXRUNTIME_ROOT}/include)
if(WIN32)
  # scripts/build-windows puts the DLL into bin/ and a MinGW import library into lib/;
  # Microsoft's own SDK zip has both the DLL and onnxruntime.lib in lib/.
  find_file(ONNXRUNTIME_LIBRARY onnxruntime.dll PATHS ${ONNXRUNTIME_ROOT}/bin ${ONNXRUNTIME_ROOT}/lib
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  find_file(ONNXRUNTIME_IMPLIB NAMES libonnxruntime.dll.a onnxruntime.lib PATHS ${ONNXRUNTIME_ROOT}/lib
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set_target_properties(onnxruntime PROPERTIES
    IMPORTED_LOCATION ${ONNXRUNTIME_LIBRARY}
    IMPORTED_IMPLIB ${ONNXRUNTIME_IMPLIB})
else()
  set(ONNXRUNTIME_LIBRARY ${ONNXRUNTIME_ROOT}/lib/libonnxruntime.so.1)
  set_target_properties(onnxruntime PROPERTIES
    IMPORTED_LOCATION ${ONNXRUNTIME_LIBRARY}
    IMPORTED_SONAME libonnxruntime.so.1)
endif()
# The library travels with the programs, beside the application module.
file(MAKE_DIRECTORY ${QUORVEL_DATA_DIR})
file(COPY ${ONNXRUNTIME_LIBRARY} DESTINATION ${QUORVEL_DATA_DIR})
