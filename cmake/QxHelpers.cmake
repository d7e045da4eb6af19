# qx_group_sources(<var> <folder>): every .cpp below the folder, sorted.
function(qx_group_sources var folder)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  list(SORT files)
  set(${var} ${files} PARENT_SCOPE)
endfunction()

# qx_add_library(<name> <sources>): a static library; a group without sources yet still gets a
# target so that the link graph stays the same while the tree grows.
function(qx_add_library name sources)
  if(sources)
    add_library(${name} STATIC ${sources})
  else()
    file(WRITE ${CMAKE_BINARY_DIR}/empty/${name}.cpp "// no sources yet\n")
    add_library(${name} STATIC ${CMAKE_BINARY_DIR}/empty/${name}.cpp)
  endif()
endfunction()

# qx_add_gtest(NAME <exe> [SOURCES ...] [LIBS ...] [LABELS ...]): one GoogleTest executable per
# test folder. Without SOURCES every *.cpp of the calling folder is taken. Tests are listed at
# test time (PRE_TEST), so a binary that needs a service never runs while building.
function(qx_add_gtest)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_SOURCES)
    file(GLOB T_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(SORT T_SOURCES)
  endif()
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} qx_testsupport GTest::gtest GTest::gmock)
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
  # Labels go on the folder: the discovered tests' property lists cannot carry a list of labels.
  set_property(DIRECTORY APPEND PROPERTY LABELS ${T_LABELS})
endfunction()
