# SPDX-License-Identifier: MIT
# libvoziroruz.so: one set of objects, linked as the production library and, with the development
# host, as a development variant whose client files live in the build folder and as a static
# archive for the unit tests.
# A file joins the library only when it is listed here. sl/client_files.cpp is built once per
# variant (below).
set(VOZIRORUZ_SOURCES
  log/console.cpp
  log/line.cpp
  utils/check_failure.cpp
  utils/error_report.cpp
  utils/list_entries.cpp
  utils/object_path.cpp
  utils/param_read.cpp
  utils/param_write.cpp
  utils/resolve_refs.cpp
  utils/status_update.cpp
  utils/validate.cpp
  utils/value_checks.cpp
  utils/wan_delete.cpp
  utils/write_rows.cpp
  sl/descriptor.cpp
  sl/handler.cpp
  sl/launch.cpp
  sl/phddns_conf.cpp
  sl/quote.cpp
  sl/respawn.cpp
  sl/respawn_index.cpp
  sl/respawn_index_block.cpp
  sl/respawn_values.cpp
  sl/version.cpp)
list(TRANSFORM VOZIRORUZ_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/)
set_source_files_properties(${PROJECT_SOURCE_DIR}/sl/version.cpp PROPERTIES
  COMPILE_DEFINITIONS VOZIRORUZ_VERSION="${PROJECT_VERSION}")

set(VOZIRORUZ_LIB_OPTIONS -fvisibility=hidden -fvisibility-inlines-hidden -fno-exceptions -fno-rtti
  -fno-asynchronous-unwind-tables)
# The library's own uses of its exported names bind to its own definitions (framework/export.h).
set(VOZIRORUZ_LIB_DEFINITIONS VOZIRORUZ_BUILDING_LIBRARY)

add_library(voziroruz_objects OBJECT ${VOZIRORUZ_SOURCES})
target_include_directories(voziroruz_objects PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_options(voziroruz_objects PRIVATE ${VOZIRORUZ_LIB_OPTIONS})
target_compile_definitions(voziroruz_objects PRIVATE ${VOZIRORUZ_LIB_DEFINITIONS}
  VOZIRORUZ_PHDDNS_HOST="${VOZIRORUZ_PHDDNS_HOST}")

# name: target; noip, phddns: the client files it is built with.
function(voziroruz_paths_object name noip phddns)
  add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/sl/client_files.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${VOZIRORUZ_LIB_OPTIONS})
  target_compile_definitions(${name} PRIVATE ${VOZIRORUZ_LIB_DEFINITIONS} VOZIRORUZ_NOIP_CONF="${noip}"
    VOZIRORUZ_PHDDNS_CONF="${phddns}")
endfunction()

# What the library links against: the stand-ins, or the firmware tree's own libraries by name from
# their folder, so that NEEDED holds each one's soname (or, without one, its file name), never a
# path of the build machine.
if(VOZIRORUZ_PLATFORM_LIBDIR)
  set(VOZIRORUZ_PLATFORM_LIBS)
  foreach(lib kivhelper scapi)
    set(platform_lib ${VOZIRORUZ_PLATFORM_LIBDIR}/${CMAKE_SHARED_LIBRARY_PREFIX}${lib}${CMAKE_SHARED_LIBRARY_SUFFIX})
    if(NOT EXISTS ${platform_lib})
      message(FATAL_ERROR "VOZIRORUZ_PLATFORM_LIBDIR: there is no ${platform_lib}")
    endif()
    add_library(voziroruz_platform_${lib} SHARED IMPORTED)
    set_target_properties(voziroruz_platform_${lib} PROPERTIES IMPORTED_LOCATION ${platform_lib} IMPORTED_NO_SONAME ON)
    list(APPEND VOZIRORUZ_PLATFORM_LIBS voziroruz_platform_${lib})
  endforeach()
else()
  set(VOZIRORUZ_PLATFORM_LIBS kivhelper scapi)
endif()

# name: target; paths: the object of its client files; outdir: its folder; then what it links.
function(voziroruz_shared name paths outdir)
  add_library(${name} SHARED $<TARGET_OBJECTS:voziroruz_objects> $<TARGET_OBJECTS:${paths}>)
  set_target_properties(${name} PROPERTIES OUTPUT_NAME voziroruz LIBRARY_OUTPUT_DIRECTORY ${outdir}
    LINK_DEPENDS ${PROJECT_SOURCE_DIR}/sl/exports.map)
  target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_link_options(${name} PRIVATE -Wl,--version-script=${PROJECT_SOURCE_DIR}/sl/exports.map
    -Wl,--as-needed -static-libgcc)
  if(NOT VOZIRORUZ_SANITIZE AND NOT VOZIRORUZ_FUZZ)
    target_link_options(${name} PRIVATE -Wl,-z,defs)
  endif()
endfunction()

voziroruz_paths_object(voziroruz_paths_prod ${VOZIRORUZ_NOIP_CONF} ${VOZIRORUZ_PHDDNS_CONF})
voziroruz_shared(voziroruz voziroruz_paths_prod ${CMAKE_BINARY_DIR}/lib ${VOZIRORUZ_PLATFORM_LIBS})

if(VOZIRORUZ_DEVHOST)
  set(VOZIRORUZ_DEV_RUN_DIR ${CMAKE_BINARY_DIR}/run CACHE INTERNAL "Folder of the development library's client files")
  file(MAKE_DIRECTORY ${VOZIRORUZ_DEV_RUN_DIR})
  voziroruz_paths_object(voziroruz_paths_dev ${VOZIRORUZ_DEV_RUN_DIR}/noip ${VOZIRORUZ_DEV_RUN_DIR}/phlinux.conf)
  voziroruz_shared(voziroruz_dev voziroruz_paths_dev ${CMAKE_BINARY_DIR}/dev kivhelper scapi)

  # Everything visible, for unit tests of the library's inner routines.
  add_library(voziroruz_static STATIC $<TARGET_OBJECTS:voziroruz_objects> $<TARGET_OBJECTS:voziroruz_paths_dev>)
  target_include_directories(voziroruz_static PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(voziroruz_static PUBLIC kivhelper scapi)
endif()
