# Prints, one a line, the files from outside the project that a configured build uses, read
# from CMake's file API reply in BUILD (scripts/check-install-list.sh asks for the reply):
# - every CMake file the configuration read: package configurations (what the *_DIR cache
#   entries point at) with their own dependencies, and CMake's modules;
# - the compilers;
# - CMake's own programs and tools (CMAKE_* entries of the cache: cmake, ctest, make, ar, ld…)
#   and what the project finds itself (VENTROVA_* entries: programs the tests and scripts run);
# - every library that a target links by its path.
# Optional finds of other packages (valgrind for CTest, GLU beside OpenGL) are left out: only
# what the build links or runs counts.
#   cmake -D BUILD=build/test -P scripts/used-files.cmake
cmake_minimum_required(VERSION 3.25)

set(reply "${BUILD}/.cmake/api/v1/reply")
file(GLOB indexes "${reply}/index-*.json")
if(NOT indexes)
  message(FATAL_ERROR "no CMake file API reply in ${reply}: configure ${BUILD} first")
endif()
list(SORT indexes)
list(POP_BACK indexes index)
file(READ "${index}" index)

function(use path)
  if(IS_ABSOLUTE "${path}" AND EXISTS "${path}" AND NOT IS_DIRECTORY "${path}")
    set_property(GLOBAL APPEND PROPERTY used "${path}")
  endif()
endfunction()

# The reply object of `kind`, read into `var`.
function(read_object kind var)
  string(JSON count LENGTH "${index}" objects)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON k GET "${index}" objects ${i} kind)
    if(k STREQUAL kind)
      string(JSON file GET "${index}" objects ${i} jsonFile)
      file(READ "${reply}/${file}" json)
      set(${var} "${json}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "the file API reply in ${reply} has no ${kind}: reconfigure ${BUILD}")
endfunction()

# Calls the function `body` with each element of the array at the keys, if there is one.
function(for_each_element json body)
  string(JSON n ERROR_VARIABLE err LENGTH "${json}" ${ARGN})
  if(err OR n EQUAL 0)
    return()
  endif()
  math(EXPR last "${n} - 1")
  foreach(i RANGE ${last})
    string(JSON element GET "${json}" ${ARGN} ${i})
    cmake_language(CALL ${body} "${element}")
  endforeach()
endfunction()

function(use_input input)
  string(JSON external ERROR_VARIABLE err GET "${input}" isExternal)
  string(JSON path GET "${input}" path)
  if(external)
    use("${path}")
  endif()
endfunction()
read_object(cmakeFiles files)
for_each_element("${files}" use_input inputs)

function(use_toolchain toolchain)
  string(JSON path ERROR_VARIABLE err GET "${toolchain}" compiler path)
  use("${path}")
endfunction()
read_object(toolchains toolchains)
for_each_element("${toolchains}" use_toolchain toolchains)

function(use_cache_entry entry)
  string(JSON name GET "${entry}" name)
  string(JSON type GET "${entry}" type)
  string(JSON value GET "${entry}" value)
  if((type STREQUAL "FILEPATH" AND name MATCHES "^(CMAKE|VENTROVA)_")
     OR (type STREQUAL "INTERNAL" AND name MATCHES "^CMAKE_(.*_)?COMMAND$"))
    use("${value}")
  endif()
endfunction()
read_object(cache cache)
for_each_element("${cache}" use_cache_entry entries)

function(use_fragment fragment)
  string(JSON role GET "${fragment}" role)
  string(JSON text GET "${fragment}" fragment)
  if(role STREQUAL "libraries")
    use("${text}")
  endif()
endfunction()
function(use_target target)
  string(JSON file GET "${target}" jsonFile)
  file(READ "${reply}/${file}" json)
  for_each_element("${json}" use_fragment link commandFragments)
endfunction()
read_object(codemodel codemodel)
for_each_element("${codemodel}" use_target configurations 0 targets)

get_property(used GLOBAL PROPERTY used)
list(REMOVE_DUPLICATES used)
list(SORT used)
foreach(path IN LISTS used)
  message("${path}")
endforeach()
