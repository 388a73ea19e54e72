# ONNX Runtime comes as a prebuilt SDK unpacked by scripts/setup (headers + libonnxruntime.so.1).
set(ONNXRUNTIME_ROOT "" CACHE PATH "Unpacked ONNX Runtime SDK (include/, lib/)")
if(NOT EXISTS "${ONNXRUNTIME_ROOT}/include/onnxruntime_cxx_api.h")
  message(FATAL_ERROR "ONNX Runtime SDK not found in '${ONNXRUNTIME_ROOT}': run scripts/setup")
endif()
add_library(onnxruntime SHARED IMPORTED GLOBAL)
set_target_properties(onnxruntime PROPERTIES
  IMPORTED_LOCATION ${ONNXRUNTIME_ROOT}/lib/libonnxruntime.so.1
  IMPORTED_SONAME libonnxruntime.so.1
  INTERFACE_INCLUDE_DIRECTORIES ${ONNXRUNTIME_ROOT}/include)
# The library travels with the programs, beside the application module.
file(MAKE_DIRECTORY ${QUORVEL_DATA_DIR})
file(COPY ${ONNXRUNTIME_ROOT}/lib/libonnxruntime.so.1 DESTINATION ${QUORVEL_DATA_DIR})
