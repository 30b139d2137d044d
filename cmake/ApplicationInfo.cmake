# Who the application is, for every file that names it: the desktop entry, the icons, the
# AppStream metainfo, the manual page and the package. The id, the name, the versions and the
# release date are read from resources/info.json, the file the program itself reads at run time,
# so each is written down once. The texts below are about the product, not the program, and
# live only here.

set(QM_INFO_FILE ${PROJECT_SOURCE_DIR}/resources/info.json)
# Editing info.json configures again, so nothing built from it goes stale.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QM_INFO_FILE})
file(READ ${QM_INFO_FILE} _qm_info)

# Reads one text entry of info.json into `variable`, and stops the configuration with a message
# naming the entry when it is missing, is not text, or does not match `pattern`.
function(_qm_read_info variable key pattern)
  string(JSON type ERROR_VARIABLE error TYPE "${_qm_info}" ${key})
  if(error)
    message(FATAL_ERROR "${QM_INFO_FILE}: \"${key}\" must be text (${error})")
  elseif(NOT type STREQUAL "STRING")
    message(FATAL_ERROR "${QM_INFO_FILE}: \"${key}\" must be text, not ${type}")
  endif()
  string(JSON value GET "${_qm_info}" ${key})
  if(NOT value MATCHES "${pattern}")
    message(FATAL_ERROR "${QM_INFO_FILE}: \"${key}\" is \"${value}\", which does not match ${pattern}")
  endif()
  set(${variable} "${value}" PARENT_SCOPE)
endfunction()

# Reverse-DNS, as D-Bus names and desktop file ids want it: no element starts with a digit.
_qm_read_info(QM_APPLICATION_ID ApplicationId "^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)+$")
# Written into XML, troff and desktop entries alike, so it keeps to characters none of them
# treats specially.
_qm_read_info(QM_APPLICATION_NAME Name "^[A-Za-z0-9][A-Za-z0-9 +_-]*$")
# Also the Debian package version, which must begin with a digit.
_qm_read_info(QM_DISPLAY_VERSION DisplayVersion "^[0-9][A-Za-z0-9.+~]*$")
# The update engine's rule: one to four dot-separated whole numbers.
_qm_read_info(QM_BUILD_VERSION BuildVersion "^[0-9]+(\\.[0-9]+)?(\\.[0-9]+)?(\\.[0-9]+)?$")
_qm_read_info(QM_RELEASE_DATE ReleaseDate "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
unset(_qm_info)

# The program's file name: the command, the data folder, the manual page and the package.
set(QM_PROGRAM_NAME quillmere)

# The project's web site; the metainfo's screenshot is published under it.
set(QM_HOMEPAGE_URL "https://quillmere.app")
set(QM_VENDOR "Quillmere Studio")
set(QM_CONTACT "${QM_VENDOR} <packages@quillmere.app>")

# One line: the desktop entry's comment, the metainfo's summary, the package's synopsis and the
# manual page's NAME line. Neither an article first nor a full stop at the end: Debian and
# AppStream ask for that.
set(QM_SUMMARY "Two-handed trick game against the computer")
# Paragraphs separated by one empty line, lines shorter than 80 characters: the metainfo turns
# each paragraph into a <p>, and the Debian package description keeps the lines as they are.
string(CONFIGURE [[
@QM_APPLICATION_NAME@ is a quiet trick-taking card game for one player against the
computer. Thirty-six cards in four suits, six to a hand, and the card turned
up under the stock sets trumps for the deal. Follow suit if you can, take
tricks with high cards and trumps, and reach ten tricks before the computer.

Four levels of play, from Moron to Expert, a tally scoring variant where
each trick counts the pips it captures, running scores kept between matches,
and card counts for those who like to keep track.]] QM_DESCRIPTION @ONLY)

# The release date in the form of a Debian changelog entry ("Wed, 16 Dec 2026 00:00:00 +0000").
# CMake can format only the current time, so the weekday is worked out here (Sakamoto's method).
function(_qm_rfc2822_date variable date)
  string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" _ "${date}")
  math(EXPR year "${CMAKE_MATCH_1}")
  math(EXPR month "${CMAKE_MATCH_2}")
  math(EXPR day "${CMAKE_MATCH_3}")
  if(month LESS 1 OR month GREATER 12 OR day LESS 1 OR day GREATER 31)
    message(FATAL_ERROR "${QM_INFO_FILE}: \"ReleaseDate\" is \"${date}\", which is no date")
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
