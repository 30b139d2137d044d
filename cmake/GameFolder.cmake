# The game folder: everything that makes one game an application of its own. The build reads it
# whole, checks it, and names every file it makes after the game:
#
#   <game>/info.json      id, name, versions, release date, rendering and update feed; the
#                         program reads the same file at run time
#   <game>/desktop.json   what desktops and software centres show: summary, description,
#                         categories, keywords, homepage, licence, developer, screenshots, content
#                         rating
#   <game>/LICENSE        the licence's text, for the package's copyright file
#   <game>/icon.svg       the application's icon
#   <game>/web/           the page, with web/index.html its start
#
# docs/shipping-a-game.md describes each entry. A folder that breaks a rule stops the configuration
# with one message naming the file and the rule.

# It also runs on its own, to check a game folder without configuring a build:
#   cmake -DQM_GAME=DIR -P cmake/GameFolder.cmake
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  get_filename_component(PROJECT_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

set(QM_GAME "${PROJECT_SOURCE_DIR}/games/quillmere" CACHE PATH
  "The game folder to build the application from (docs/shipping-a-game.md)")
get_filename_component(QM_GAME "${QM_GAME}" ABSOLUTE BASE_DIR "${PROJECT_SOURCE_DIR}")

function(_qm_game_error file rule)
  message(FATAL_ERROR "${file}: ${rule}")
endfunction()

if(NOT IS_DIRECTORY "${QM_GAME}")
  _qm_game_error("${QM_GAME}" "the game folder does not exist")
endif()
set(QM_INFO_FILE "${QM_GAME}/info.json")
set(QM_LISTING_FILE "${QM_GAME}/desktop.json")
set(QM_LICENSE_FILE "${QM_GAME}/LICENSE")
set(QM_ICON_FILE "${QM_GAME}/icon.svg")
set(QM_WEB_DIR "${QM_GAME}/web")
# Editing the game's files configures again, so nothing made from them goes stale.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${QM_INFO_FILE}" "${QM_LISTING_FILE}" "${QM_LICENSE_FILE}" "${QM_ICON_FILE}")

foreach(file IN ITEMS "${QM_INFO_FILE}" "${QM_LISTING_FILE}" "${QM_LICENSE_FILE}")
  if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
    _qm_game_error("${file}" "the file is missing")
  endif()
endforeach()
if(NOT EXISTS "${QM_WEB_DIR}/index.html" OR IS_DIRECTORY "${QM_WEB_DIR}/index.html")
  _qm_game_error("${QM_WEB_DIR}/index.html" "the page's start, web/index.html, is missing")
endif()
if(NOT EXISTS "${QM_ICON_FILE}" OR IS_DIRECTORY "${QM_ICON_FILE}")
  _qm_game_error("${QM_ICON_FILE}" "the icon is missing: an SVG picture named icon.svg")
endif()
file(READ "${QM_ICON_FILE}" _qm_icon LIMIT 4096)
if(NOT _qm_icon MATCHES "^[ \t\r\n]*(<\\?xml[^>]*>[ \t\r\n]*)?(<!--([^-]|-[^-])*-->[ \t\r\n]*)*(<!DOCTYPE[^>]*>[ \t\r\n]*)?<svg[ \t\r\n>]")
  _qm_game_error("${QM_ICON_FILE}" "the icon is not an SVG picture (it must begin with <svg, after an optional XML declaration)")
endif()
unset(_qm_icon)

# Reads a JSON file whole; stops when it is no JSON object.
function(_qm_read_json variable file)
  file(READ "${file}" text)
  string(JSON type ERROR_VARIABLE error TYPE "${text}")
  if(error OR NOT type STREQUAL "OBJECT")
    _qm_game_error("${file}" "not a JSON object")
  endif()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
_qm_read_json(_qm_info "${QM_INFO_FILE}")
_qm_read_json(_qm_listing "${QM_LISTING_FILE}")

# Reads one text entry of a JSON object into `variable`, and stops naming the file and the entry
# when it is missing, is not text, or does not match `pattern`, which `rule` puts in words.
function(_qm_text variable json file key pattern rule)
  string(JSON type ERROR_VARIABLE error TYPE "${json}" ${key})
  if(error OR NOT type STREQUAL "STRING")
    _qm_game_error("${file}" "\"${key}\" must be text: ${rule}")
  endif()
  string(JSON value GET "${json}" ${key})
  if(NOT value MATCHES "${pattern}")
    _qm_game_error("${file}" "\"${key}\" is \"${value}\": ${rule}")
  endif()
  set(${variable} "${value}" PARENT_SCOPE)
endfunction()

# Reads a JSON array of texts into a CMake list, each text matching `pattern`.
function(_qm_texts variable json file key pattern rule)
  string(JSON type ERROR_VARIABLE error TYPE "${json}" ${key})
  if(error OR NOT type STREQUAL "ARRAY")
    _qm_game_error("${file}" "\"${key}\" must be a list of texts: ${rule}")
  endif()
  string(JSON count LENGTH "${json}" ${key})
  set(values)
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
      string(JSON type TYPE "${json}" ${key} ${index})
      string(JSON value GET "${json}" ${key} ${index})
      if(NOT type STREQUAL "STRING" OR NOT value MATCHES "${pattern}")
        _qm_game_error("${file}" "\"${key}\" holds \"${value}\": ${rule}")
      endif()
      list(APPEND values "${value}")
    endforeach()
  endif()
  set(${variable} "${values}" PARENT_SCOPE)
endfunction()

# ---- info.json ----
# Reverse-DNS, as D-Bus names and desktop file ids want it: no element starts with a digit.
_qm_text(QM_APPLICATION_ID "${_qm_info}" "${QM_INFO_FILE}" ApplicationId
  "^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)+$"
  "a reverse-DNS id such as com.example.MyGame (letters, digits and _, at least two dots-separated parts, none starting with a digit)")
# Written into XML, troff and desktop entries alike, so it keeps to characters none of them
# treats specially.
_qm_text(QM_APPLICATION_NAME "${_qm_info}" "${QM_INFO_FILE}" Name "^[A-Za-z0-9][A-Za-z0-9 +_-]*$"
  "letters, digits, blanks, +, _ and -, beginning with a letter or a digit")
# Also the Debian package version, which must begin with a digit.
_qm_text(QM_DISPLAY_VERSION "${_qm_info}" "${QM_INFO_FILE}" DisplayVersion "^[0-9][A-Za-z0-9.+~]*$"
  "a version beginning with a digit, of letters, digits, ., + and ~ (0.1.0)")
# The update engine's order: one to four dot-separated whole numbers of up to 18 digits.
_qm_text(QM_BUILD_VERSION "${_qm_info}" "${QM_INFO_FILE}" BuildVersion
  "^[0-9]+(\\.[0-9]+)?(\\.[0-9]+)?(\\.[0-9]+)?$"
  "one to four dot-separated whole numbers (7, 1.2.0.57), which the updater compares part by part")
string(REPLACE "." ";" _qm_parts "${QM_BUILD_VERSION}")
foreach(part IN LISTS _qm_parts)
  string(LENGTH "${part}" length)
  if(length GREATER 18)
    _qm_game_error("${QM_INFO_FILE}" "\"BuildVersion\" is \"${QM_BUILD_VERSION}\": each number has at most 18 digits")
  endif()
endforeach()
_qm_text(QM_RELEASE_DATE "${_qm_info}" "${QM_INFO_FILE}" ReleaseDate
  "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$" "the release's date as YYYY-MM-DD")
include("${CMAKE_CURRENT_LIST_DIR}/GameNetwork.cmake")

# The program's file name: the command, the data folder, the manual page and the package. It is
# the name in lower case, blanks and _ made -, as Debian's package names want it.
string(TOLOWER "${QM_APPLICATION_NAME}" QM_PROGRAM_NAME)
string(REGEX REPLACE "[ _]+" "-" QM_PROGRAM_NAME "${QM_PROGRAM_NAME}")
string(LENGTH "${QM_PROGRAM_NAME}" _qm_length)
if(_qm_length LESS 2)
  _qm_game_error("${QM_INFO_FILE}" "\"Name\" is \"${QM_APPLICATION_NAME}\": the command made from it needs at least two characters")
endif()

# ---- desktop.json ----
set(_qm_line "^[^\n\r<>&;\\\\]+$")
_qm_text(QM_SUMMARY "${_qm_listing}" "${QM_LISTING_FILE}" Summary "${_qm_line}"
  "one line without <, >, &, ; or \\, no article first and no full stop at the end")
_qm_texts(QM_DESCRIPTION_PARAGRAPHS "${_qm_listing}" "${QM_LISTING_FILE}" Description "^[^\n\r]+$"
  "paragraphs, each one text without line breaks")
if(NOT QM_DESCRIPTION_PARAGRAPHS)
  _qm_game_error("${QM_LISTING_FILE}" "\"Description\" must hold at least one paragraph")
endif()
_qm_text(QM_GENERIC_NAME "${_qm_listing}" "${QM_LISTING_FILE}" GenericName "${_qm_line}"
  "what kind of program it is, in a few words (Card Game)")
_qm_texts(QM_CATEGORIES "${_qm_listing}" "${QM_LISTING_FILE}" Categories "^[A-Za-z0-9-]+$"
  "freedesktop menu categories such as Game and CardGame")
if(NOT "Game" IN_LIST QM_CATEGORIES)
  _qm_game_error("${QM_LISTING_FILE}" "\"Categories\" must hold Game, the menus' main category for games")
endif()
_qm_texts(QM_KEYWORDS "${_qm_listing}" "${QM_LISTING_FILE}" Keywords "^[^;\n\r\\\\]+$"
  "words people search for, without ; or \\")
if(NOT QM_KEYWORDS)
  _qm_game_error("${QM_LISTING_FILE}" "\"Keywords\" must hold at least one word people search for")
endif()
_qm_text(QM_HOMEPAGE_URL "${_qm_listing}" "${QM_LISTING_FILE}" Homepage "^https://[^ \"<>]+[^/ \"<>]$"
  "the https address of the game's site, without a / at the end")
_qm_text(QM_LICENSE "${_qm_listing}" "${QM_LISTING_FILE}" License "^[A-Za-z0-9.+-]+$"
  "an SPDX licence id (MIT, GPL-3.0-or-later) or LicenseRef-<name> for the studio's own")
_qm_text(QM_VENDOR "${_qm_listing}" "${QM_LISTING_FILE}" Developer "^[A-Za-z0-9][^\n\r<>&]*$"
  "the studio's name")
_qm_text(QM_CONTACT_ADDRESS "${_qm_listing}" "${QM_LISTING_FILE}" Contact "^[^ @<>]+@[^ @<>]+$"
  "the mail address that answers for the package")
set(QM_CONTACT "${QM_VENDOR} <${QM_CONTACT_ADDRESS}>")
# Debian's copyright file names the licence without SPDX's prefix for a studio's own one.
string(REGEX REPLACE "^LicenseRef-" "" QM_LICENSE_SHORT "${QM_LICENSE}")
_qm_texts(QM_CONTROLS "${_qm_listing}" "${QM_LISTING_FILE}" Controls
  "^(pointing|keyboard|console|tablet|touch|gamepad|tv-remote|voice|vision)$"
  "the AppStream controls the game supports (pointing, keyboard, touch, gamepad …)")
if(NOT QM_CONTROLS)
  _qm_game_error("${QM_LISTING_FILE}" "\"Controls\" must name at least one way to play (pointing, keyboard …)")
endif()

# Content rating: OARS 1.1 attributes and their values; none at all means no objectionable content.
string(JSON type ERROR_VARIABLE error TYPE "${_qm_listing}" ContentRating)
if(error OR NOT type STREQUAL "OBJECT")
  _qm_game_error("${QM_LISTING_FILE}" "\"ContentRating\" must be an object of OARS 1.1 attributes and values ({} when there is nothing to rate)")
endif()
string(JSON _qm_count LENGTH "${_qm_listing}" ContentRating)
set(QM_CONTENT_RATING_XML "<content_rating type=\"oars-1.1\"/>")
if(_qm_count GREATER 0)
  set(QM_CONTENT_RATING_XML "<content_rating type=\"oars-1.1\">")
  math(EXPR _qm_last "${_qm_count} - 1")
  foreach(index RANGE ${_qm_last})
    string(JSON attribute MEMBER "${_qm_listing}" ContentRating ${index})
    string(JSON value GET "${_qm_listing}" ContentRating ${attribute})
    if(NOT attribute MATCHES "^[a-z]+-[a-z-]+$" OR NOT value MATCHES "^(none|mild|moderate|intense)$")
      _qm_game_error("${QM_LISTING_FILE}" "\"ContentRating\" holds \"${attribute}\": \"${value}\": an OARS 1.1 attribute (violence-cartoon) rated none, mild, moderate or intense")
    endif()
    string(APPEND QM_CONTENT_RATING_XML "\n    <content_attribute id=\"${attribute}\">${value}</content_attribute>")
  endforeach()
  string(APPEND QM_CONTENT_RATING_XML "\n  </content_rating>")
endif()

# Screenshots: pictures in the game folder, published under the homepage at the same path. Each
# one's size is read from its PNG header, so a new picture needs no other edit.
string(JSON type ERROR_VARIABLE error TYPE "${_qm_listing}" Screenshots)
if(error OR NOT type STREQUAL "ARRAY")
  _qm_game_error("${QM_LISTING_FILE}" "\"Screenshots\" must be a list of {\"Image\": a PNG in the game folder, \"Caption\": a line}")
endif()
string(JSON _qm_count LENGTH "${_qm_listing}" Screenshots)
if(_qm_count EQUAL 0)
  _qm_game_error("${QM_LISTING_FILE}" "\"Screenshots\" must list at least one picture: software centres show it")
endif()
set(QM_SCREENSHOTS_XML "")
set(QM_SCREENSHOT_FILES)
math(EXPR _qm_last "${_qm_count} - 1")
foreach(index RANGE ${_qm_last})
  string(JSON shot GET "${_qm_listing}" Screenshots ${index})
  _qm_text(image "${shot}" "${QM_LISTING_FILE}" Image "^[A-Za-z0-9_][A-Za-z0-9_./-]*\\.png$"
    "each screenshot's Image is the path of a PNG picture inside the game folder")
  _qm_text(caption "${shot}" "${QM_LISTING_FILE}" Caption "${_qm_line}" "each screenshot's Caption is one line")
  if(image MATCHES "(^|/)\\.\\.(/|$)" OR NOT EXISTS "${QM_GAME}/${image}")
    _qm_game_error("${QM_GAME}/${image}" "the screenshot named in ${QM_LISTING_FILE} is missing")
  endif()
  file(READ "${QM_GAME}/${image}" header LIMIT 24 HEX)
  if(NOT header MATCHES "^89504e470d0a1a0a0000000d49484452(........)(........)$")
    _qm_game_error("${QM_GAME}/${image}" "the screenshot is not a PNG picture")
  endif()
  math(EXPR width "0x${CMAKE_MATCH_1}")
  math(EXPR height "0x${CMAKE_MATCH_2}")
  set(type "")
  if(index EQUAL 0)
    set(type " type=\"default\"")
  endif()
  string(APPEND QM_SCREENSHOTS_XML
    "\n    <screenshot${type}>\n      <caption>${caption}</caption>\n"
    "      <image type=\"source\" width=\"${width}\" height=\"${height}\">${QM_HOMEPAGE_URL}/${image}</image>\n"
    "    </screenshot>")
  list(APPEND QM_SCREENSHOT_FILES "${QM_GAME}/${image}")
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QM_SCREENSHOT_FILES})

# The description: one paragraph a text, wrapped here into lines of at most 76 characters, as
# Debian wants a package's description. The metainfo makes each paragraph a <p>.
function(_qm_wrap variable text)
  string(REGEX REPLACE "[ \t]+" ";" words "${text}")
  set(lines)
  set(line "")
  foreach(word IN LISTS words)
    if(line STREQUAL "")
      set(line "${word}")
    else()
      string(LENGTH "${line} ${word}" length)
      if(length GREATER 76)
        list(APPEND lines "${line}")
        set(line "${word}")
      else()
        set(line "${line} ${word}")
      endif()
    endif()
  endforeach()
  list(APPEND lines "${line}")
  set(${variable} "${lines}" PARENT_SCOPE)
endfunction()
set(QM_DESCRIPTION "")
set(QM_DESCRIPTION_XML "")
foreach(paragraph IN LISTS QM_DESCRIPTION_PARAGRAPHS)
  if(NOT QM_DESCRIPTION STREQUAL "")
    string(APPEND QM_DESCRIPTION "\n\n")
    string(APPEND QM_DESCRIPTION_XML "\n    ")
  endif()
  _qm_wrap(lines "${paragraph}")
  string(JOIN "\n" text ${lines})
  string(APPEND QM_DESCRIPTION "${text}")
  string(REPLACE "&" "&amp;" xml "${text}")
  string(REPLACE "<" "&lt;" xml "${xml}")
  string(REPLACE ">" "&gt;" xml "${xml}")
  string(REPLACE "\n" "\n      " xml "${xml}")
  string(APPEND QM_DESCRIPTION_XML "<p>${xml}</p>")
endforeach()
string(JOIN ";" QM_CATEGORIES_ENTRY ${QM_CATEGORIES})
string(JOIN ";" QM_KEYWORDS_ENTRY ${QM_KEYWORDS})
set(QM_SUPPORTS_XML "")
foreach(control IN LISTS QM_CONTROLS)
  string(APPEND QM_SUPPORTS_XML "\n    <control>${control}</control>")
endforeach()

file(READ "${QM_LICENSE_FILE}" QM_LICENSE_TEXT)
string(STRIP "${QM_LICENSE_TEXT}" QM_LICENSE_TEXT)
if(NOT QM_LICENSE_TEXT)
  _qm_game_error("${QM_LICENSE_FILE}" "the licence's text is empty")
endif()
# Debian's copyright format: each line indented by one blank, an empty line written as " .".
string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" QM_LICENSE_DEBIAN "${QM_LICENSE_TEXT}")
string(REPLACE "\n" "\n " QM_LICENSE_DEBIAN " ${QM_LICENSE_DEBIAN}")

unset(_qm_info)
unset(_qm_listing)
unset(_qm_line)
unset(_qm_count)
unset(_qm_last)
unset(_qm_parts)
unset(_qm_length)

# The release date in the form of a Debian changelog entry ("Wed, 16 Dec 2026 00:00:00 +0000").
# CMake can format only the current time, so the weekday is worked out here (Sakamoto's method).
function(_qm_rfc2822_date variable date)
  string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" _ "${date}")
  math(EXPR year "${CMAKE_MATCH_1}")
  math(EXPR month "${CMAKE_MATCH_2}")
  math(EXPR day "${CMAKE_MATCH_3}")
  if(month LESS 1 OR month GREATER 12 OR day LESS 1 OR day GREATER 31)
    _qm_game_error("${QM_INFO_FILE}" "\"ReleaseDate\" is \"${date}\", which is no date")
  endif()
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET offsets ${index} offset)
  set(y ${year})
  if(month LESS 3)
    math(EXPR y "${year} - 1")
  endif()
  math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekdays ${weekday} weekday_name)
  list(GET months ${index} month_name)
  string(SUBSTRING "${date}" 8 2 day_text)
  set(${variable} "${weekday_name}, ${day_text} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()
_qm_rfc2822_date(QM_RELEASE_DATE_RFC2822 "${QM_RELEASE_DATE}")
string(SUBSTRING "${QM_RELEASE_DATE}" 0 4 QM_RELEASE_YEAR)
string(TOUPPER "${QM_PROGRAM_NAME}" QM_PROGRAM_NAME_UPPER)
