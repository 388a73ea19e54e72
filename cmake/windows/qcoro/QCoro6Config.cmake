# QCoro for the Windows build: QCoro6::Core (static) and QCoro6::Network (its headers).
include(CMakeFindDependencyMacro)
find_dependency(Qt6 COMPONENTS Core Network)
include(${CMAKE_CURRENT_LIST_DIR}/QCoro6Targets.cmake)
if(NOT TARGET QCoro6::Network)
  add_library(QCoro6::Network INTERFACE IMPORTED)
  set_target_properties(QCoro6::Network PROPERTIES INTERFACE_LINK_LIBRARIES "QCoro6::Core;Qt6::Network")
endif()
set(QCoro6_FOUND TRUE)
