# Third-party dependencies, all from the Debian archive (see scripts/deps).
find_package(Threads REQUIRED)

if(EMSCRIPTEN)
  # Header-only libraries reach the web build through a folder of links to
  # their include folders (adding /usr/include itself would pull in the host C
  # library). scripts/web-build creates it.
  set(SB_WEB_INCLUDE "${CMAKE_BINARY_DIR}/web-include")
  add_library(sb_thirdparty INTERFACE)
  target_include_directories(sb_thirdparty SYSTEM INTERFACE ${SB_WEB_INCLUDE})
  target_compile_definitions(sb_thirdparty INTERFACE GLM_FORCE_SILENT_WARNINGS)
else()
  find_package(nlohmann_json 3 REQUIRED)
  find_package(glm REQUIRED)
  find_path(STB_INCLUDE_DIR stb_truetype.h PATH_SUFFIXES stb REQUIRED)
  add_library(sb_thirdparty INTERFACE)
  target_link_libraries(sb_thirdparty INTERFACE nlohmann_json::nlohmann_json glm::glm)
  target_include_directories(sb_thirdparty SYSTEM INTERFACE ${STB_INCLUDE_DIR})
  target_compile_definitions(sb_thirdparty INTERFACE GLM_FORCE_SILENT_WARNINGS)

  find_library(SB_EGL_LIB EGL REQUIRED)
  find_library(SB_GLES_LIB GLESv2 REQUIRED)
  find_path(SB_GLES_INCLUDE GLES3/gl3.h REQUIRED)
  if(SB_BUILD_DESKTOP)
    find_package(SDL2 REQUIRED)
  endif()
  if(SB_BUILD_TESTS)
    find_package(GTest REQUIRED)
  endif()
  if(SB_BUILD_BENCH)
    find_package(benchmark REQUIRED)
  endif()
endif()
