# Writes OUT (a header with HP_BUILD_ID) at every build, touching it only when the id changed. The id
# changes whenever the simulation might: the version, the commit and whether the tree differs from
# it, a hash of the sources and data files the game is made of, the compiler and the build type.
# Run as: cmake -DSOURCE_DIR=... -DOUT=... -DVERSION=... -DCOMPILER=... -DBUILD_TYPE=... -DSANITIZE=... -P build_id.cmake
set(parts ${VERSION})
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
                  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed)
    list(APPEND parts g${commit})
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} status --porcelain -- engine platform game scenes app data cmake CMakeLists.txt
                    OUTPUT_VARIABLE changes ERROR_QUIET)
    if(changes)
      list(APPEND parts dirty)
    endif()
  endif()
endif()
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} LIST_DIRECTORIES false
     ${SOURCE_DIR}/engine/*.cpp ${SOURCE_DIR}/engine/*.h ${SOURCE_DIR}/platform/*.cpp ${SOURCE_DIR}/platform/*.h
     ${SOURCE_DIR}/game/*.cpp ${SOURCE_DIR}/game/*.h ${SOURCE_DIR}/scenes/*.cpp ${SOURCE_DIR}/scenes/*.h
     ${SOURCE_DIR}/app/*.cpp ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/data/*.toml ${SOURCE_DIR}/data/*.txt)
list(SORT sources)
set(listing "")
foreach(f ${sources})
  file(SHA256 ${SOURCE_DIR}/${f} h)
  string(APPEND listing "${f} ${h}\n")
endforeach()
string(SHA256 all "${listing}")
string(SUBSTRING ${all} 0 12 all)
list(APPEND parts s${all} ${COMPILER})
string(TOLOWER "${BUILD_TYPE}" type)
if(type)
  list(APPEND parts ${type})
endif()
if(SANITIZE)
  list(APPEND parts asan)
endif()
list(JOIN parts "-" id)
file(WRITE ${OUT}.new "#define HP_BUILD_ID \"${id}\"\n")
configure_file(${OUT}.new ${OUT} COPYONLY)
file(REMOVE ${OUT}.new)
