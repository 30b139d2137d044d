# The game folder: everything that makes one game an application of its own. The build reads it
# whole, checks it, and names every file it makes after the game:
#
#   <game>/info.json      id, name, versions, release date, rendering and update feed; the
#                         program reads the same file at run time
#   <game>/desktop.json   what desktops and software centres show: summary, description,
#                         categories, keywords, homepage, licence, developer, screenshots, content
#                         rating, and optionally the manual page's own description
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
# The build draws the icon's bitmaps with rsvg-convert; a picture it can't draw stops here, not
# half-way through the build.
find_program(QM_RSVG_CONVERT rsvg-convert)
if(NOT QM_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert (Debian package librsvg2-bin) makes the application's PNG icons; install it")
endif()
execute_process(COMMAND "${QM_RSVG_CONVERT}" --width=16 --height=16 --format=png -- "${QM_ICON_FILE}"
  RESULT_VARIABLE _qm_status OUTPUT_QUIET ERROR_VARIABLE _qm_said)
if(NOT _qm_status EQUAL 0)
  string(STRIP "${_qm_said}" _qm_said)
  _qm_game_error("${QM_ICON_FILE}" "rsvg-convert can't draw the icon: ${_qm_said}")
endif()
unset(_qm_status)
unset(_qm_said)

# Reads a JSON file whole; stops when it is no JSON object.
function(_qm_read_json variable file)
  file(READ "${file}" text)
  string(JSON type ERROR_VARIABLE error TYPE "${text}")
  if(error)
    # The parser says where it stopped ("* Line 4, Column 1") and why.
    string(REGEX MATCH "Line ([0-9]+), Column ([0-9]+)[ \t\r\n]*([^\r\n]*)" _ "${error}")
    if(CMAKE_MATCH_1)
      _qm_game_error("${file}:${CMAKE_MATCH_1}:${CMAKE_MATCH_2}"
        "not JSON: line ${CMAKE_MATCH_1}, column ${CMAKE_MATCH_2}: ${CMAKE_MATCH_3}")
    endif()
    _qm_game_error("${file}" "not JSON: ${error}")
  endif()
  if(NOT type STREQUAL "OBJECT")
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

# CPack, which writes the package's control file, splits the texts it is given into lines as
# CMake lists, and a list item runs on past its line from an open [ to the ] that closes it. So
# each [ of a text that reaches the control file is closed by a ] in the same text, and the
# description's lines are never broken inside a [ ] (_qm_wrap).
function(_qm_brackets_close file key value)
  string(ASCII 6 close)
  string(REPLACE "]" "${close}" rest "${value}")
  set(previous "")
  while(NOT previous STREQUAL rest)
    set(previous "${rest}")
    string(REGEX REPLACE "\\[[^[${close}]*${close}" "" rest "${rest}")
  endwhile()
  if(rest MATCHES "\\[")
    _qm_game_error("${file}" "\"${key}\" is \"${value}\": each [ must be closed by a ] in the same text")
  endif()
endfunction()

# Text as each generated file needs it. XML: the three characters markup gives meaning to.
function(_qm_xml variable text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
# A desktop entry's string value: \ starts an escape there.
function(_qm_desktop variable text)
  string(REPLACE "\\" "\\\\" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
# Troff text within a line: \ starts an escape. In an address, - is written \-, or it would be
# a hyphen that copies as another character.
function(_qm_troff variable text)
  string(REPLACE "\\" "\\e" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
function(_qm_troff_address variable text)
  _qm_troff(text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
# Troff lines: one that begins with . or ' would be a request, so \& goes before it.
function(_qm_troff_lines variable text)
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# Each text goes into XML, a desktop entry, a manual page and Debian's control files, escaped
# for each where it is written (below). None of them can hold a line break or another control
# character inside one line: one would start a field of its own in a control file.
string(ASCII 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 127
  _qm_controls)
set(_qm_line "^[^${_qm_controls}]*[^ ${_qm_controls}][^${_qm_controls}]*$")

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

# The update feed, when there is one: both entries or neither, since a feed is only checked
# against its key. The updater fetches over https only and decodes the key as base64 of the 32
# bytes of an Ed25519 public key; what it would refuse when a player checks for updates stops
# here instead.
string(JSON _qm_feed_type ERROR_VARIABLE _qm_no_feed TYPE "${_qm_info}" UpdateFeedURL)
string(JSON _qm_key_type ERROR_VARIABLE _qm_no_key TYPE "${_qm_info}" UpdatePublicKey)
if(NOT _qm_no_feed OR NOT _qm_no_key)
  # 32 bytes are 43 base64 digits, the last holding 2 bits, then one =.
  string(REPEAT "[A-Za-z0-9+/]" 42 _qm_base64)
  if(_qm_no_feed OR _qm_no_key)
    _qm_game_error("${QM_INFO_FILE}" "\"UpdateFeedURL\" and \"UpdatePublicKey\" come together: give both (scripts/release.sh key prints them) or neither")
  endif()
  _qm_text(QM_UPDATE_FEED_URL "${_qm_info}" "${QM_INFO_FILE}" UpdateFeedURL
    "^https://[^/ \"<>\\\\${_qm_controls}]+/[^ \"<>\\\\${_qm_controls}]*$"
    "the https address of the signed feed (https://games.example.com/my-game/feed.json); the updater fetches nothing over plain http")
  _qm_text(QM_UPDATE_PUBLIC_KEY "${_qm_info}" "${QM_INFO_FILE}" UpdatePublicKey
    "^${_qm_base64}[AEIMQUYcgkosw048]=$"
    "the base64 of a 32-byte Ed25519 public key, 44 characters ending in = (scripts/release.sh public-key prints it)")
endif()
unset(_qm_feed_type)
unset(_qm_key_type)
unset(_qm_no_feed)
unset(_qm_no_key)
unset(_qm_base64)
include("${CMAKE_CURRENT_LIST_DIR}/GameWindow.cmake")

# The program's file name: the command, the data folder, the manual page and the package. It is
# the name in lower case, blanks and _ made -, as Debian's package names want it.
string(TOLOWER "${QM_APPLICATION_NAME}" QM_PROGRAM_NAME)
string(REGEX REPLACE "[ _]+" "-" QM_PROGRAM_NAME "${QM_PROGRAM_NAME}")
string(LENGTH "${QM_PROGRAM_NAME}" _qm_length)
if(_qm_length LESS 2)
  _qm_game_error("${QM_INFO_FILE}" "\"Name\" is \"${QM_APPLICATION_NAME}\": the command made from it needs at least two characters")
endif()

# ---- desktop.json ----
_qm_text(QM_SUMMARY "${_qm_listing}" "${QM_LISTING_FILE}" Summary "${_qm_line}"
  "one line without control characters, no article first and no full stop at the end")
if(QM_SUMMARY MATCHES "\\\\$")
  # CPack trims the summary, and a \ left at the end would join it to the description's line.
  _qm_game_error("${QM_LISTING_FILE}" "\"Summary\" is \"${QM_SUMMARY}\": it must not end in \\")
endif()
_qm_brackets_close("${QM_LISTING_FILE}" Summary "${QM_SUMMARY}")
_qm_texts(_qm_paragraphs "${_qm_listing}" "${QM_LISTING_FILE}" Description "${_qm_line}"
  "paragraphs, each one text without line breaks or other control characters")
if(NOT _qm_paragraphs)
  _qm_game_error("${QM_LISTING_FILE}" "\"Description\" must hold at least one paragraph")
endif()
_qm_text(QM_GENERIC_NAME "${_qm_listing}" "${QM_LISTING_FILE}" GenericName "${_qm_line}"
  "what kind of program it is, in a few words on one line (Card Game)")
_qm_texts(QM_CATEGORIES "${_qm_listing}" "${QM_LISTING_FILE}" Categories "^[A-Za-z0-9-]+$"
  "freedesktop menu categories such as Game and CardGame")
if(NOT "Game" IN_LIST QM_CATEGORIES)
  _qm_game_error("${QM_LISTING_FILE}" "\"Categories\" must hold Game, the menus' main category for games")
endif()
# A keyword is an item of a list both here and in the desktop entry, which ; separates.
_qm_texts(QM_KEYWORDS "${_qm_listing}" "${QM_LISTING_FILE}" Keywords "^[^;${_qm_controls}]+$"
  "words people search for, without ; or control characters")
if(NOT QM_KEYWORDS)
  _qm_game_error("${QM_LISTING_FILE}" "\"Keywords\" must hold at least one word people search for")
endif()
_qm_text(QM_HOMEPAGE_URL "${_qm_listing}" "${QM_LISTING_FILE}" Homepage
  "^https://[^ \"<>\\\\${_qm_controls}]+[^/ \"<>\\\\${_qm_controls}]$"
  "the https address of the game's site: one line without blanks, \", <, > or \\, and no / at the end")
_qm_text(QM_LICENSE "${_qm_listing}" "${QM_LISTING_FILE}" License "^[A-Za-z0-9.+-]+$"
  "an SPDX licence id (MIT, GPL-3.0-or-later) or LicenseRef-<name> for the studio's own")
# Debian's maintainer field is "name <address>": it has no way to quote < or > in the name, and
# reads a , as the end of one maintainer and the start of another.
_qm_text(QM_VENDOR "${_qm_listing}" "${QM_LISTING_FILE}" Developer
  "^[A-Za-z0-9][^<>,${_qm_controls}]*$"
  "the studio's name: one line beginning with a letter or a digit, without <, >, \",\" or control characters")
_qm_brackets_close("${QM_LISTING_FILE}" Developer "${QM_VENDOR}")
_qm_brackets_close("${QM_LISTING_FILE}" Homepage "${QM_HOMEPAGE_URL}")
_qm_text(QM_CONTACT_ADDRESS "${_qm_listing}" "${QM_LISTING_FILE}" Contact
  "^[^ @<>,\"\\\\${_qm_controls}]+@[^ @<>,\"\\\\${_qm_controls}]+$"
  "the mail address that answers for the package (name@example.com)")
set(QM_CONTACT "${QM_VENDOR} <${QM_CONTACT_ADDRESS}>")
# Debian's maintainer fields and the changelog's trailer read "name <address>" as a mail address
# does, where . @ [ ] and the like in a name need quotes, and \ and " inside them a \ first.
set(QM_CONTACT_DEBIAN "${QM_CONTACT}")
if(QM_VENDOR MATCHES "[][()<>@,;:\\\\\".]")
  string(REPLACE "\\" "\\\\" _qm_quoted "${QM_VENDOR}")
  string(REPLACE "\"" "\\\"" _qm_quoted "${_qm_quoted}")
  set(QM_CONTACT_DEBIAN "\"${_qm_quoted}\" <${QM_CONTACT_ADDRESS}>")
  unset(_qm_quoted)
endif()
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
  _qm_xml(caption "${caption}")
  _qm_xml(homepage "${QM_HOMEPAGE_URL}")
  math(EXPR width "0x${CMAKE_MATCH_1}")
  math(EXPR height "0x${CMAKE_MATCH_2}")
  set(type "")
  if(index EQUAL 0)
    set(type " type=\"default\"")
  endif()
  string(APPEND QM_SCREENSHOTS_XML
    "\n    <screenshot${type}>\n      <caption>${caption}</caption>\n"
    "      <image type=\"source\" width=\"${width}\" height=\"${height}\">${homepage}/${image}</image>\n"
    "    </screenshot>")
  list(APPEND QM_SCREENSHOT_FILES "${QM_GAME}/${image}")
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QM_SCREENSHOT_FILES})

# The description: one paragraph a text, wrapped here into lines of at most 76 characters, as
# Debian wants a package's description. The metainfo makes each paragraph a <p>, the manual page
# a paragraph of its own.
function(_qm_wrap variable text)
  # Words are split on blanks only: what CMake's lists give a meaning to (; and \ before it,
  # and the brackets within which ; splits nothing) is kept out of the list.
  string(STRIP "${text}" text)
  string(ASCII 1 semicolon)
  string(ASCII 3 backslash)
  string(ASCII 4 open)
  string(ASCII 5 close)
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE "\\" "${backslash}" text "${text}")
  string(REPLACE "[" "${open}" text "${text}")
  string(REPLACE "]" "${close}" text "${text}")
  string(REGEX REPLACE "[ \t]+" ";" words "${text}")
  set(wrapped "")
  set(line "")
  set(depth 0)
  foreach(word IN LISTS words)
    if(line STREQUAL "")
      set(line "${word}")
    else()
      string(LENGTH "${line} ${word}" length)
      if(length GREATER 76 AND depth EQUAL 0)
        string(APPEND wrapped "${line}\n")
        set(line "${word}")
      else()
        set(line "${line} ${word}")
      endif()
    endif()
    # How deep in [ ] the text is after this word, counted as CMake's lists count it.
    string(REGEX MATCHALL "[${open}${close}]" brackets "${word}")
    foreach(bracket IN LISTS brackets)
      if(bracket STREQUAL "${open}")
        math(EXPR depth "${depth} + 1")
      elseif(depth GREATER 0)
        math(EXPR depth "${depth} - 1")
      endif()
    endforeach()
  endforeach()
  string(APPEND wrapped "${line}")
  string(REPLACE "${semicolon}" ";" wrapped "${wrapped}")
  string(REPLACE "${backslash}" "\\" wrapped "${wrapped}")
  string(REPLACE "${open}" "[" wrapped "${wrapped}")
  string(REPLACE "${close}" "]" wrapped "${wrapped}")
  set(${variable} "${wrapped}" PARENT_SCOPE)
endfunction()
# The paragraphs of a list of texts, one at a time, without passing them through a CMake list
# (which a ; in a paragraph would split).
function(_qm_paragraphs_of variable json key)
  string(JSON count LENGTH "${json}" ${key})
  math(EXPR last "${count} - 1")
  set(text "")
  foreach(index RANGE ${last})
    string(JSON paragraph GET "${json}" ${key} ${index})
    _qm_wrap(lines "${paragraph}")
    if(index GREATER 0)
      string(APPEND text "\n\n")
    endif()
    string(APPEND text "${lines}")
  endforeach()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
string(JSON _qm_count LENGTH "${_qm_listing}" Description)
math(EXPR _qm_last "${_qm_count} - 1")
foreach(index RANGE ${_qm_last})
  string(JSON paragraph GET "${_qm_listing}" Description ${index})
  _qm_brackets_close("${QM_LISTING_FILE}" Description "${paragraph}")
endforeach()
_qm_paragraphs_of(QM_DESCRIPTION "${_qm_listing}" Description)
# The manual page describes the program to someone at a terminal; it may say that in words of
# its own, and says the description otherwise.
string(JSON type ERROR_VARIABLE error TYPE "${_qm_listing}" ManualDescription)
if(error)
  set(_qm_manual "${QM_DESCRIPTION}")
else()
  _qm_texts(_qm_paragraphs "${_qm_listing}" "${QM_LISTING_FILE}" ManualDescription "${_qm_line}"
    "paragraphs for the manual page, each one text without line breaks or other control characters")
  if(NOT _qm_paragraphs)
    _qm_game_error("${QM_LISTING_FILE}" "\"ManualDescription\" must hold at least one paragraph, or be left out")
  endif()
  _qm_paragraphs_of(_qm_manual "${_qm_listing}" ManualDescription)
endif()

_qm_xml(QM_DESCRIPTION_XML "${QM_DESCRIPTION}")
string(ASCII 2 _qm_break)
string(REPLACE "\n\n" "${_qm_break}" QM_DESCRIPTION_XML "${QM_DESCRIPTION_XML}")
string(REPLACE "\n" "\n      " QM_DESCRIPTION_XML "${QM_DESCRIPTION_XML}")
string(REPLACE "${_qm_break}" "</p>\n    <p>" QM_DESCRIPTION_XML "<p>${QM_DESCRIPTION_XML}</p>")
# Troff's habit: each sentence on a line of its own. A paragraph that begins with the command's
# name sets it in bold, as manual pages name commands.
_qm_troff(QM_DESCRIPTION_MAN "${_qm_manual}")
string(REGEX REPLACE "([.?!]) " "\\1\n" QM_DESCRIPTION_MAN "${QM_DESCRIPTION_MAN}")
_qm_troff_lines(QM_DESCRIPTION_MAN "${QM_DESCRIPTION_MAN}")
# Only now the page's own requests, which the line starts above must not touch.
set(_qm_command "${QM_PROGRAM_NAME}")
string(REPLACE "\n\n${_qm_command} " "\n\n.B ${_qm_command}\n" QM_DESCRIPTION_MAN
  "\n\n${QM_DESCRIPTION_MAN}")
string(SUBSTRING "${QM_DESCRIPTION_MAN}" 2 -1 QM_DESCRIPTION_MAN)
string(REPLACE "\n\n" "\n.PP\n" QM_DESCRIPTION_MAN "${QM_DESCRIPTION_MAN}")

string(JOIN ";" QM_CATEGORIES_ENTRY ${QM_CATEGORIES})
set(QM_KEYWORDS_ENTRY "")
foreach(keyword IN LISTS QM_KEYWORDS)
  _qm_desktop(keyword "${keyword}")
  string(APPEND QM_KEYWORDS_ENTRY "${keyword};")
endforeach()
set(QM_SUPPORTS_XML "")
foreach(control IN LISTS QM_CONTROLS)
  string(APPEND QM_SUPPORTS_XML "\n    <control>${control}</control>")
endforeach()

# Each text as the file it goes into needs it.
_qm_xml(QM_SUMMARY_XML "${QM_SUMMARY}")
_qm_desktop(QM_SUMMARY_DESKTOP "${QM_SUMMARY}")
_qm_troff(QM_SUMMARY_MAN "${QM_SUMMARY}")
_qm_desktop(QM_GENERIC_NAME_DESKTOP "${QM_GENERIC_NAME}")
_qm_xml(QM_VENDOR_XML "${QM_VENDOR}")
_qm_troff(QM_VENDOR_MAN "${QM_VENDOR}")
_qm_troff_address(_qm_address "${QM_CONTACT_ADDRESS}")
set(QM_CONTACT_MAN "${QM_VENDOR_MAN} <${_qm_address}>")
_qm_xml(QM_HOMEPAGE_URL_XML "${QM_HOMEPAGE_URL}")
_qm_troff_address(QM_HOMEPAGE_URL_MAN "${QM_HOMEPAGE_URL}")
string(REGEX REPLACE "^LicenseRef-" "" _qm_license_name "${QM_LICENSE}")
_qm_troff(QM_LICENSE_NAME_MAN "${_qm_license_name}")

# Debian's copyright format: a text follows its field with each line indented by one blank, an
# empty line written as " .". Carriage returns and form feeds, which licence texts carry from
# other systems, are dropped.
function(_qm_debian_text variable text)
  string(ASCII 12 feed)
  string(REGEX REPLACE "[\r${feed}]" "" text "${text}")
  string(STRIP "${text}" text)
  string(REGEX REPLACE "[ \t]+\n" "\n" text "${text}")
  string(REPLACE "\n\n" "\n.\n" text "${text}")
  string(REPLACE "\n\n" "\n.\n" text "${text}")
  string(REPLACE "\n" "\n " text " ${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

file(READ "${QM_LICENSE_FILE}" QM_LICENSE_TEXT)
string(STRIP "${QM_LICENSE_TEXT}" QM_LICENSE_TEXT)
if(NOT QM_LICENSE_TEXT)
  _qm_game_error("${QM_LICENSE_FILE}" "the licence's text is empty")
endif()
# A licence Debian keeps in /usr/share/common-licenses is named there, not copied: Debian's
# policy asks for that, and lintian fails a package that copies the GPL. Each row: the SPDX id
# without its -only or -or-later, Debian's name and file, and the licence's title.
set(_qm_common_licenses
  "GPL-1.0|GPL-1|the GNU General Public License, version 1"
  "GPL-2.0|GPL-2|the GNU General Public License, version 2"
  "GPL-3.0|GPL-3|the GNU General Public License, version 3"
  "LGPL-2.0|LGPL-2|the GNU Library General Public License, version 2"
  "LGPL-2.1|LGPL-2.1|the GNU Lesser General Public License, version 2.1"
  "LGPL-3.0|LGPL-3|the GNU Lesser General Public License, version 3"
  "GFDL-1.2|GFDL-1.2|the GNU Free Documentation License, version 1.2"
  "GFDL-1.3|GFDL-1.3|the GNU Free Documentation License, version 1.3"
  "Apache-2.0|Apache-2.0|the Apache License, version 2.0"
  "MPL-1.1|MPL-1.1|the Mozilla Public License, version 1.1"
  "MPL-2.0|MPL-2.0|the Mozilla Public License, version 2.0"
  "Artistic-1.0-Perl|Artistic|the Artistic License (Perl's)"
  "Artistic-1.0|Artistic|the Artistic License"
  "CC0-1.0|CC0-1.0|the Creative Commons CC0 1.0 Universal licence")
string(REGEX REPLACE "^LicenseRef-" "" QM_LICENSE_SHORT "${QM_LICENSE}")
_qm_debian_text(QM_LICENSE_DEBIAN "${QM_LICENSE_TEXT}")
foreach(row IN LISTS _qm_common_licenses)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 spdx)
  list(GET row 1 debian)
  list(GET row 2 title)
  # The GNU licences come as -only or -or-later (the bare id and its + are SPDX's older forms).
  set(later "")
  string(REPLACE "." "\\." pattern "${spdx}")
  if(spdx MATCHES "^(GPL|LGPL|GFDL)-" AND QM_LICENSE MATCHES "^${pattern}(-only|-or-later|\\+)?$")
    if(CMAKE_MATCH_1 STREQUAL "-or-later" OR CMAKE_MATCH_1 STREQUAL "+")
      set(later "+")
    endif()
  elseif(NOT QM_LICENSE STREQUAL spdx)
    continue()
  endif()
  set(QM_LICENSE_SHORT "${debian}${later}")
  set(terms "${title}")
  if(later)
    string(APPEND terms ", or (at your option) any later version")
  endif()
  _qm_wrap(notice "The game is distributed under the terms of ${terms}.")
  _qm_wrap(where "On Debian systems, the complete text of ${title} can be found in \"/usr/share/common-licenses/${debian}\".")
  _qm_debian_text(QM_LICENSE_DEBIAN "${notice}\n\n${where}")
  break()
endforeach()

# The shell's own code, which every game's program is built from, keeps its own licence: the
# repository's LICENSE, an MIT licence, which the copyright file gives the shell's files.
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" _qm_shell_license)
if(NOT _qm_shell_license MATCHES "Copyright \\(c\\) ([^\n]+)\n+(Permission is hereby granted.*)$")
  message(FATAL_ERROR "${PROJECT_SOURCE_DIR}/LICENSE: the shell's MIT licence, with its copyright line, is missing")
endif()
set(QM_SHELL_COPYRIGHT "${CMAKE_MATCH_1}")
_qm_troff(QM_SHELL_COPYRIGHT_MAN "${QM_SHELL_COPYRIGHT}")
_qm_debian_text(QM_SHELL_LICENSE_DEBIAN "${CMAKE_MATCH_2}")

# Release notes for this build, from a plain text file (scripts/release.sh gives it the file the
# feed's notes come from): they go into the package's changelog and the metainfo's release.
set(QM_RELEASE_NOTES "" CACHE FILEPATH "A plain text file of the release's notes, paragraphs separated by empty lines")
set(QM_CHANGELOG_NOTES "")
set(QM_RELEASE_NOTES_XML "")
if(QM_RELEASE_NOTES)
  if(NOT EXISTS "${QM_RELEASE_NOTES}" OR IS_DIRECTORY "${QM_RELEASE_NOTES}")
    _qm_game_error("${QM_RELEASE_NOTES}" "the release notes' file is missing")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${QM_RELEASE_NOTES}")
  file(READ "${QM_RELEASE_NOTES}" _qm_notes)
  string(REPLACE "\r\n" "\n" _qm_notes "${_qm_notes}")
  string(REPLACE "\t" " " _qm_notes "${_qm_notes}")
  string(STRIP "${_qm_notes}" _qm_notes)
  string(REPLACE "\n" "" _qm_flat "${_qm_notes}")
  if(NOT _qm_notes OR NOT _qm_flat MATCHES "${_qm_line}")
    _qm_game_error("${QM_RELEASE_NOTES}" "the release notes must be plain text, without control characters other than line breaks")
  endif()
  # Paragraphs: lines joined, empty lines between.
  string(REGEX REPLACE "\n[ ]*\n[\n ]*" "${_qm_break}" _qm_notes "${_qm_notes}")
  string(REPLACE "\n" " " _qm_notes "${_qm_notes}")
  string(REPLACE ";" "\\;" _qm_notes "${_qm_notes}")
  string(REPLACE "${_qm_break}" ";" _qm_notes "${_qm_notes}")
  foreach(paragraph IN LISTS _qm_notes)
    # A changelog entry's lines are indented, so no line of the notes can pose as its trailer.
    _qm_wrap(lines "${paragraph}")
    string(REPLACE "\n" "\n    " lines "${lines}")
    string(APPEND QM_CHANGELOG_NOTES "\n  * ${lines}")
    _qm_xml(xml "${paragraph}")
    string(APPEND QM_RELEASE_NOTES_XML "\n        <p>${xml}</p>")
  endforeach()
endif()
set(QM_RELEASE_XML "<release version=\"${QM_DISPLAY_VERSION}\" date=\"${QM_RELEASE_DATE}\"")
if(QM_RELEASE_NOTES_XML)
  string(APPEND QM_RELEASE_XML
    ">\n      <description>${QM_RELEASE_NOTES_XML}\n      </description>\n    </release>")
else()
  string(APPEND QM_RELEASE_XML "/>")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/GameMenus.cmake")
# The game's own translations of these texts and of its menu titles, under the same rules.
include(${CMAKE_CURRENT_LIST_DIR}/GameTranslations.cmake)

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
