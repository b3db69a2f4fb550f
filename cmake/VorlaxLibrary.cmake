# vorlax_library(NAME [PLATFORM] [DIRS dir...] [FILES file...] [EXCLUDE name...] [DEPS target...]
#                [PRIVATE_DEPS target...]):
# a static library made of every .cpp file directly inside the DIRS (except
# files named in EXCLUDE and any main.cpp) plus the FILES. DEPS are public
# (their headers are part of this library's interface); PRIVATE_DEPS are
# only linked, so libraries above never see their headers.
# Code outside platform/ is compiled with forbidden.h forced in, so that calls
# that belong to the platform layer (fopen, printf, exit, getenv) do not compile.
function(vorlax_library name)
  cmake_parse_arguments(ARG "PLATFORM" "" "DIRS;FILES;EXCLUDE;DEPS;PRIVATE_DEPS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB dir_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${dir_sources})
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${excluded}$")
  endforeach()
  foreach(file IN LISTS ARG_FILES)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${file})
      list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endif()
  endforeach()
  # A subsystem that has no code yet still gives a (empty) library.
  if(NOT sources)
    set(sources ${PROJECT_BINARY_DIR}/empty_library.cpp)
    file(WRITE ${sources} "// A library with no sources yet.\n")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS} vorlax_warnings)
  if(NOT ARG_PLATFORM)
    vorlax_forbid_os_calls(${name})
  endif()
endfunction()

function(vorlax_forbid_os_calls target)
  target_compile_options(${target} PRIVATE -include ${PROJECT_SOURCE_DIR}/src/platform/forbidden.h)
endfunction()
