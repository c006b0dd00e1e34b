# Every dependency is a Debian package installed by scripts/setup.
find_package(Threads REQUIRED)
find_package(spdlog REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(glm REQUIRED)
find_package(OpenAL REQUIRED)
find_package(SDL2 CONFIG REQUIRED)

# stb ships one shared library with the implementations compiled in.
find_path(STB_INCLUDE_DIR stb_vorbis.h PATH_SUFFIXES stb REQUIRED)
find_library(STB_LIBRARY stb REQUIRED)
add_library(kage_stb INTERFACE)
target_include_directories(kage_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})
target_link_libraries(kage_stb INTERFACE ${STB_LIBRARY})

find_path(CLI11_INCLUDE_DIR CLI/CLI.hpp REQUIRED)

# Bullet (float): the module mode, since the package's CONFIG files are broken.
find_package(Bullet REQUIRED)
add_library(kage_bullet INTERFACE)
target_include_directories(kage_bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(kage_bullet INTERFACE ${BULLET_LIBRARIES})

# GL and EGL dispatch for the renderer.
find_package(PkgConfig REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)

# FFmpeg for video playback: plain find_path/find_library, so no extra package is needed.
find_path(FFMPEG_INCLUDE_DIR libavformat/avformat.h REQUIRED)
find_library(AVFORMAT_LIBRARY avformat REQUIRED)
find_library(AVCODEC_LIBRARY avcodec REQUIRED)
find_library(SWSCALE_LIBRARY swscale REQUIRED)
find_library(SWRESAMPLE_LIBRARY swresample REQUIRED)
find_library(AVUTIL_LIBRARY avutil REQUIRED)
add_library(kage_ffmpeg INTERFACE)
target_include_directories(kage_ffmpeg SYSTEM INTERFACE ${FFMPEG_INCLUDE_DIR})
target_link_libraries(kage_ffmpeg INTERFACE ${AVFORMAT_LIBRARY} ${AVCODEC_LIBRARY} ${SWSCALE_LIBRARY} ${SWRESAMPLE_LIBRARY}
                      ${AVUTIL_LIBRARY})

# Recast/Detour ship no CMake or pkg-config files.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
find_library(DETOUR_CROWD_LIBRARY DetourCrowd REQUIRED)
add_library(kage_recast INTERFACE)
target_include_directories(kage_recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(kage_recast INTERFACE ${DETOUR_CROWD_LIBRARY} ${DETOUR_LIBRARY} ${RECAST_LIBRARY})
