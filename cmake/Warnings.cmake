# quorvel_warnings: the warning flags of our own targets, linked privately so that they never
# reach code that includes our headers. QUORVEL_WARNINGS_AS_ERRORS turns them into errors
# (CI builds with it on).
option(QUORVEL_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
add_library(quorvel_warnings INTERFACE)
if(MSVC)
  target_compile_options(quorvel_warnings INTERFACE /W4 /permissive- /utf-8
    $<$<BOOL:${QUORVEL_WARNINGS_AS_ERRORS}>:/WX>)
else()
  target_compile_options(quorvel_warnings INTERFACE -Wall -Wextra -Wpedantic
    $<$<BOOL:${QUORVEL_WARNINGS_AS_ERRORS}>:-Werror>)
endif()
