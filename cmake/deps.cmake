# Every dependency comes from Debian's packages (scripts/setup); the pitfalls are noted where they bite.
find_package(PkgConfig REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(tomlplusplus CONFIG REQUIRED)
find_package(nlohmann_json CONFIG REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
# Bullet: CMake's own FindBullet; Debian's BulletConfig.cmake gives relative paths.
find_package(Bullet MODULE REQUIRED)
add_library(hp_bullet INTERFACE)
target_include_directories(hp_bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(hp_bullet INTERFACE ${BULLET_LIBRARIES})

# Recast/Detour ship neither a CMake config nor a .pc file.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
add_library(hp_recast INTERFACE)
target_include_directories(hp_recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
foreach(lib Recast Detour DetourCrowd DetourTileCache)
  find_library(${lib}_LIBRARY ${lib} REQUIRED)
  target_link_libraries(hp_recast INTERFACE ${${lib}_LIBRARY})
endforeach()

pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# The online service: PostgreSQL's client and OpenSSL's digests (libcrypto comes with cpp-httplib's TLS).
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)
pkg_check_modules(LIBCRYPTO REQUIRED IMPORTED_TARGET libcrypto)

# SDL is the desktop's alone (window, input, sound device): the engine and the headless binaries never link it.
if(HP_DESKTOP)
  find_package(SDL2 CONFIG REQUIRED)
  # GL itself is looked up through SDL once a context is made (engine/render/gl.h): only the bare
  # window of the benchmarks links it.
  set(OpenGL_GL_PREFERENCE GLVND)
  find_package(OpenGL REQUIRED COMPONENTS OpenGL)
  # Dear ImGui without its .pc file, which adds the library of all of stb: the pieces of stb the desktop
  # calls, ImGui's among them, are built in engine/render/stb.cpp.
  find_path(IMGUI_INCLUDE_DIR imgui.h PATH_SUFFIXES imgui REQUIRED)
  find_library(IMGUI_LIBRARY imgui REQUIRED)
  add_library(hp_imgui INTERFACE)
  target_include_directories(hp_imgui SYSTEM INTERFACE ${IMGUI_INCLUDE_DIR})
  target_link_libraries(hp_imgui INTERFACE ${IMGUI_LIBRARY} ${CMAKE_DL_LIBS})
  add_library(hp_desktop_deps INTERFACE)
  target_link_libraries(hp_desktop_deps INTERFACE SDL2::SDL2 hp_imgui)
endif()

if(HP_TESTS)
  find_package(GTest CONFIG REQUIRED)
  include(GoogleTest)
endif()
if(HP_BENCH)
  find_package(benchmark CONFIG REQUIRED)
endif()
