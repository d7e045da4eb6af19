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

# qx_add_gtest(NAME <exe> [SOURCES ...] [LIBS ...] [LABELS ...]): a GoogleTest executable of the
# calling test folder, labelled LABELS (default unit). Tests are listed at test time (PRE_TEST),
# so a binary that needs a service never runs while building.
# A folder may build several executables, one per set of labels (its unit tests, the tests that
# need servers): each but one names its SOURCES, and the one without SOURCES, called last, takes
# every *.cpp of the folder that the others did not name.
# Labels are a directory property: a discovered test's property list cannot carry a list of
# labels, and the list of discovered tests given to TEST_INCLUDE_FILES scripts leaves out names
# with square brackets. CTest gives a directory's labels to the tests whose working directory it
# is; so each executable's tests are registered in a build directory of their own (<exe>.ctest
# under the folder's), which is their working directory and carries that executable's labels.
function(qx_add_gtest)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  get_property(taken DIRECTORY PROPERTY QX_GTEST_SOURCES)
  get_property(globbed DIRECTORY PROPERTY QX_GTEST_GLOBBED)
  if(globbed)
    message(FATAL_ERROR "${T_NAME}: the executable without SOURCES (${globbed}) must come last in its folder")
  endif()
  if(T_SOURCES)
    foreach(source IN LISTS T_SOURCES)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
      set_property(DIRECTORY APPEND PROPERTY QX_GTEST_SOURCES ${source})
    endforeach()
  else()
    file(GLOB T_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(taken)
      list(REMOVE_ITEM T_SOURCES ${taken})
    endif()
    list(SORT T_SOURCES)
    set_property(DIRECTORY PROPERTY QX_GTEST_GLOBBED ${T_NAME})
  endif()
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} qx_testsupport GTest::gtest GTest::gmock)
  set(scope ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}.ctest)
  file(CONFIGURE OUTPUT ${scope}/CMakeLists.txt
       CONTENT "qx_discover_gtest(${T_NAME} ${T_LABELS})\n")
  add_subdirectory(${scope} ${scope})
endfunction()

# qx_discover_gtest(<exe> <labels>...): registers the tests of <exe> in the calling directory,
# which gets the labels; called from the directory qx_add_gtest makes.
function(qx_discover_gtest name)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
  set_property(DIRECTORY PROPERTY LABELS ${ARGN})
endfunction()
