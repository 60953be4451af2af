# The installed game (cmake --install BUILD --prefix P) and its packages
# (cpack -G DEB or -G TGZ in the build folder), in the standard folders:
#   bin/sandblobs, bin/sandblobs-cli        the desktop game, the headless one
#   share/sandblobs/                        the content (levels, shaders, fonts, scene)
#   share/applications/ID.desktop           the desktop entry
#   share/metainfo/ID.metainfo.xml          AppStream metainfo
#   share/icons/hicolor/*/apps/ID.{png,svg} the icon, 16 to 512 pixels and scalable
# The programs find share/sandblobs from their own folder
# (platform::AssetStore::DefaultRoot), so the prefix can be anywhere.

set(SB_APP_ID org.sandblobs.Sandblobs)
# Where the metainfo's screenshots are published (the files are made by the
# screenshots target, in BUILD/metainfo/screenshots/).
set(SB_SCREENSHOT_URL "https://sandblobs.org/screenshots" CACHE STRING
    "The web folder that serves the metainfo's screenshots")

install(TARGETS sandblobs-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(SB_BUILD_DESKTOP)
  install(TARGETS sandblobs RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(DIRECTORY ${SB_CONTENT_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/sandblobs)
install(FILES ${CMAKE_SOURCE_DIR}/dist/${SB_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The icon theme's sizes, rendered from the game's one icon picture (the same
# one the web build's icons come from).
set(SB_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/icons/hicolor.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${SB_ICON_DIR}
  COMMAND ${CMAKE_SOURCE_DIR}/web/icons/make-icons hicolor ${SB_ICON_DIR} ${SB_APP_ID}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/icons/hicolor.stamp
  DEPENDS ${CMAKE_SOURCE_DIR}/web/icons/icon.svg ${CMAKE_SOURCE_DIR}/web/icons/make-icons
  COMMENT "Rendering the hicolor icons"
  VERBATIM)
add_custom_target(sb_icons ALL DEPENDS ${CMAKE_BINARY_DIR}/icons/hicolor.stamp)
install(DIRECTORY ${SB_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# The metainfo's screenshots: the headless game on a phone-sized screen,
# each a level at a moment of play (sandblobs-cli run --script ...
# --screenshot), and their entries for the metainfo. Made on request
# (cmake --build BUILD --target screenshots, about 8 s each) for publishing
# at SB_SCREENSHOT_URL; software centres fetch them from there.
set(SB_SHOT_DIR ${CMAKE_BINARY_DIR}/metainfo/screenshots)
set(SB_SCREENSHOTS_XML "")
set(SB_SHOT_FILES "")
function(sb_screenshot name level seconds script caption)
  set(out ${SB_SHOT_DIR}/${name}.png)
  set(args run --level ${level} --screen 720x1280 --seconds ${seconds} --screenshot ${out})
  set(deps sandblobs-cli)
  if(script)
    list(APPEND args --script ${CMAKE_SOURCE_DIR}/dist/screenshots/${script})
    list(APPEND deps ${CMAKE_SOURCE_DIR}/dist/screenshots/${script})
  endif()
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SB_SHOT_DIR}
    COMMAND sandblobs-cli ${args}
    DEPENDS ${deps}
    COMMENT "Screenshot ${name}.png for the metainfo"
    VERBATIM)
  set(type "")
  if(SB_SCREENSHOTS_XML STREQUAL "")
    set(type " type=\"default\"")
  endif()
  string(APPEND SB_SCREENSHOTS_XML
    "    <screenshot${type}>\n"
    "      <caption>${caption}</caption>\n"
    "      <image type=\"source\" width=\"720\" height=\"1280\">${SB_SCREENSHOT_URL}/${name}.png</image>\n"
    "    </screenshot>\n")
  set(SB_SCREENSHOTS_XML "${SB_SCREENSHOTS_XML}" PARENT_SCOPE)
  set(SB_SHOT_FILES ${SB_SHOT_FILES} ${out} PARENT_SCOPE)
endfunction()
sb_screenshot(start 1 1.5 "" "The start screen")
sb_screenshot(hint 3 5 hint.json "A hint traces the channel to dig")
sb_screenshot(fit 12 6 play.json "Bring every blob to a zone of its colour")
string(STRIP "${SB_SCREENSHOTS_XML}" SB_SCREENSHOTS_XML)
string(PREPEND SB_SCREENSHOTS_XML "    ")
add_custom_target(screenshots DEPENDS ${SB_SHOT_FILES})

# This version's notes from CHANGELOG.md (its "## VERSION - DATE" section,
# one "- " item a line or continued on indented lines) for the metainfo's
# release entry.
# Escaped for XML first; semicolons (CMake's list separator) held as a
# marker until each note is written out.
file(READ ${CMAKE_SOURCE_DIR}/CHANGELOG.md changelog)
string(REPLACE "&" "&amp;" changelog "${changelog}")
string(REPLACE "<" "&lt;" changelog "${changelog}")
string(REPLACE ">" "&gt;" changelog "${changelog}")
string(REPLACE ";" "@SB_SEMICOLON@" changelog "${changelog}")
string(REPLACE "\n" ";" changelog "${changelog}")
set(SB_RELEASE_DATE "")
set(notes "")
set(item "")
set(in_section OFF)
foreach(line IN LISTS changelog)
  if(line MATCHES "^## ")
    if(in_section)
      break()
    endif()
    if(line MATCHES "^## ${PROJECT_VERSION} - ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
      set(SB_RELEASE_DATE ${CMAKE_MATCH_1})
      set(in_section ON)
    endif()
  elseif(in_section AND line MATCHES "^- (.*)$")
    if(NOT item STREQUAL "")
      list(APPEND notes "${item}")
    endif()
    set(item "${CMAKE_MATCH_1}")
  elseif(in_section AND line MATCHES "^  +(.*)$")
    string(APPEND item " ${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT item STREQUAL "")
  list(APPEND notes "${item}")
endif()
if(SB_RELEASE_DATE STREQUAL "" OR notes STREQUAL "")
  message(FATAL_ERROR "CHANGELOG.md has no notes for version ${PROJECT_VERSION} "
                      "(a \"## ${PROJECT_VERSION} - YYYY-MM-DD\" heading followed by \"- \" items)")
endif()
set(SB_RELEASE_NOTES_XML "")
foreach(note IN LISTS notes)
  string(REGEX REPLACE "`([^`]*)`" "\\1" note "${note}")
  string(REPLACE "@SB_SEMICOLON@" ";" note "${note}")
  string(APPEND SB_RELEASE_NOTES_XML "          <li>${note}</li>\n")
endforeach()
string(STRIP "${SB_RELEASE_NOTES_XML}" SB_RELEASE_NOTES_XML)
string(PREPEND SB_RELEASE_NOTES_XML "          ")
configure_file(${CMAKE_SOURCE_DIR}/dist/${SB_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/metainfo/${SB_APP_ID}.metainfo.xml
               @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/metainfo/${SB_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Packages: cpack -G DEB (installs under /usr; its dependencies are the
# shared libraries the programs link, found by dpkg-shlibdeps) and -G TGZ
# (the same tree under one top folder).
set(CPACK_PACKAGE_NAME sandblobs)
set(CPACK_PACKAGE_VENDOR "The Sandblobs developers")
set(CPACK_PACKAGE_CONTACT "The Sandblobs developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Dig through the sand and bring the jelly blobs together")
set(CPACK_PACKAGE_DESCRIPTION
    "A puzzle game for touch screens and the mouse: drag a finger over the sand to dig channels; soft blobs fall through them under the game's own particle physics.")
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
