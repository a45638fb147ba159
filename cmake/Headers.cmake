# SPDX-License-Identifier: MIT
# The C headers a daemon or a test harness builds against, installed as <voziroruz/DIR/FILE.h>.
# The build sees them by the same paths: <build>/include/voziroruz/ holds links to exactly these
# files, so a header that includes one that is not installed fails here and not in a firmware SDK.
set(VOZIRORUZ_PUBLIC_HEADERS
  framework/abi_layout.h
  framework/data_model.h
  framework/export.h
  framework/help_objlist.h
  framework/scapi.h
  framework/sl_callbacks.h
  framework/sl_data.h
  framework/sl_id.h
  log/log_setting.h
  sl/sl_dyndns.h
  utils/call_state.h
  utils/utils.h)

set(VOZIRORUZ_HEADER_TREE ${PROJECT_BINARY_DIR}/include)
file(REMOVE_RECURSE ${VOZIRORUZ_HEADER_TREE}/voziroruz)
foreach(header IN LISTS VOZIRORUZ_PUBLIC_HEADERS)
  get_filename_component(dir ${header} DIRECTORY)
  file(MAKE_DIRECTORY ${VOZIRORUZ_HEADER_TREE}/voziroruz/${dir})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${header} ${VOZIRORUZ_HEADER_TREE}/voziroruz/${header} SYMBOLIC COPY_ON_ERROR)
endforeach()

# Every target of the tree, the stand-ins and the tests included, compiles against that layout.
include_directories(${VOZIRORUZ_HEADER_TREE})

# What a daemon or a harness links to get them: voziroruz::headers, here and in the CMake package.
add_library(voziroruz_headers INTERFACE)
add_library(voziroruz::headers ALIAS voziroruz_headers)
set_target_properties(voziroruz_headers PROPERTIES EXPORT_NAME headers)
target_include_directories(voziroruz_headers INTERFACE
  $<BUILD_INTERFACE:${VOZIRORUZ_HEADER_TREE}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
