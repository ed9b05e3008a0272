# Helpers that keep a folder's CMakeLists.txt to a few lines.
#
# lyrra_library(DEPS <targets...>)
#   Builds the folder's *.cc files (minus *_test.cc and *_fuzz.cc) into one
#   static library named after the folder path ("engine/common/core" becomes
#   engine_common_core). When the folder has *_test.cc files they form one
#   GoogleTest binary, <library>_test, registered with CTest.
#   TEST_DEPS names extra targets only the tests link.
#
# lyrra_proto_library(PROTOS <files...> DEPS <proto libraries...>)
#   Compiles the folder's .proto files with protoc into a static library
#   <folder>_proto. A schema file is registered, imported and included under
#   the name the engine knows it by, which LYRRA_PROTO_ROOTS maps onto the
#   tree: public/voice_mod.proto is "speech/lyrra/public/voice_mod.proto"
#   (header "speech/lyrra/public/voice_mod.pb.h"), gen2/arch/token.proto is
#   "speech/lyrra2/arch/token.proto".

# Pairs of registered-name prefix and tree folder, the first match winning.
set(LYRRA_PROTO_ROOTS "speech/lyrra2=gen2" "speech/lyrra=.")

function(lyrra_folder_name out)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name "${rel}")
  set(${out} ${name} PARENT_SCOPE)
endfunction()

function(lyrra_library)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  lyrra_folder_name(name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cc)
  file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_fuzz.cc)
  if(tests)
    list(REMOVE_ITEM sources ${tests})
  endif()
  if(fuzzers)
    list(REMOVE_ITEM sources ${fuzzers})
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  if(tests AND LYRRA_TESTS)
    add_executable(${name}_test ${tests})
    target_link_libraries(${name}_test PRIVATE ${name} ${ARG_TEST_DEPS}
                          GTest::gmock GTest::gtest GTest::gtest_main)
    add_test(NAME ${name} COMMAND ${name}_test
             WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
endfunction()

function(lyrra_proto_library)
  cmake_parse_arguments(ARG "" "" "PROTOS;DEPS" ${ARGN})
  lyrra_folder_name(name)
  set(proto_paths)
  foreach(root IN LISTS LYRRA_PROTO_ROOTS)
    string(REPLACE "=" ";" pair "${root}")
    list(GET pair 0 prefix)
    list(GET pair 1 folder)
    get_filename_component(dir ${PROJECT_SOURCE_DIR}/${folder} ABSOLUTE)
    list(APPEND proto_paths --proto_path=${prefix}=${dir})
  endforeach()
  set(srcs)
  foreach(proto IN LISTS ARG_PROTOS)
    get_filename_component(abs ${proto} ABSOLUTE)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${abs})
    set(registered)
    foreach(root IN LISTS LYRRA_PROTO_ROOTS)
      string(REPLACE "=" ";" pair "${root}")
      list(GET pair 0 prefix)
      list(GET pair 1 folder)
      if(folder STREQUAL ".")
        set(registered ${prefix}/${rel})
      elseif(rel MATCHES "^${folder}/(.*)$")
        set(registered ${prefix}/${CMAKE_MATCH_1})
      endif()
      if(registered)
        break()
      endif()
    endforeach()
    string(REGEX REPLACE "\\.proto$" "" stem "${registered}")
    set(cc ${PROJECT_BINARY_DIR}/${stem}.pb.cc)
    set(h ${PROJECT_BINARY_DIR}/${stem}.pb.h)
    add_custom_command(
      OUTPUT ${cc} ${h}
      COMMAND protobuf::protoc ${proto_paths}
              --cpp_out=${PROJECT_BINARY_DIR} ${registered}
      DEPENDS ${abs} protobuf::protoc
      WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
      COMMENT "protoc ${registered}")
    list(APPEND srcs ${cc})
  endforeach()
  add_library(${name}_proto STATIC ${srcs})
  # Generated code is not ours to keep warning-clean.
  target_compile_options(${name}_proto PRIVATE -w)
  target_include_directories(${name}_proto PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  target_link_libraries(${name}_proto PUBLIC protobuf::libprotobuf ${ARG_DEPS})
endfunction()
