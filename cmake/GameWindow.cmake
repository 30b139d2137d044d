# The game's window and the engine features its page needs, from info.json's "Window" and
# "Engine" objects. Both are optional; what a folder leaves out keeps the card game's defaults:
#
#   "Window": {"Width": 1024, "Height": 768,       the page's size, in pixels
#              "Resizable": false,                  whether the player may resize the window
#              "MinimumWidth": …, "MinimumHeight": …   the smallest page a resizable window keeps
#              "FullScreen": false}                 whether the window may go full screen
#   "Engine": {"Threads": false,                    shared memory between the page and its workers
#              "Storage": false}                    the storage API and the origin-private files
#
# Included by GameFolder.cmake with info.json read into _qm_info; the program reads the same
# entries at run time (common/InformationDictionary).

# The page's smallest and largest side: a window beyond these could not be shown on any screen.
set(_qm_side_min 200)
set(_qm_side_max 16384)

# Checks that `key` of info.json's `object` holds only `allowed` entries, and gives it as JSON.
function(_qm_info_object variable object allowed)
  string(JSON type ERROR_VARIABLE error TYPE "${_qm_info}" ${object})
  if(error)
    set(${variable} "" PARENT_SCOPE)
    return()
  endif()
  if(NOT type STREQUAL "OBJECT")
    _qm_game_error("${QM_INFO_FILE}" "\"${object}\" must be an object of ${allowed}")
  endif()
  string(JSON json GET "${_qm_info}" ${object})
  string(JSON count LENGTH "${json}")
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
      string(JSON member MEMBER "${json}" ${index})
      string(REPLACE ", " ";" names "${allowed}")
      if(NOT member IN_LIST names)
        _qm_game_error("${QM_INFO_FILE}" "\"${object}\" holds \"${member}\", which is none of ${allowed}")
      endif()
    endforeach()
  endif()
  set(${variable} "${json}" PARENT_SCOPE)
endfunction()

# Reads a yes-or-no entry of `json` (false when it is missing) into `variable`.
function(_qm_info_flag variable json object key)
  set(value OFF)
  if(NOT json STREQUAL "")
    string(JSON type ERROR_VARIABLE error TYPE "${json}" ${key})
    if(NOT error)
      if(NOT type STREQUAL "BOOLEAN")
        _qm_game_error("${QM_INFO_FILE}" "\"${object}\" › \"${key}\" must be true or false")
      endif()
      string(JSON value GET "${json}" ${key})
    endif()
  endif()
  set(${variable} ${value} PARENT_SCOPE)
endfunction()

# Reads a side in pixels (`default` when it is missing) into `variable`.
function(_qm_info_side variable json key default)
  set(value ${default})
  if(NOT json STREQUAL "")
    string(JSON type ERROR_VARIABLE error TYPE "${json}" ${key})
    if(NOT error)
      string(JSON value GET "${json}" ${key})
      if(NOT type STREQUAL "NUMBER" OR NOT value MATCHES "^[0-9]+$"
         OR value LESS ${_qm_side_min} OR value GREATER ${_qm_side_max})
        _qm_game_error("${QM_INFO_FILE}" "\"Window\" › \"${key}\" is ${value}: a whole number of pixels from ${_qm_side_min} to ${_qm_side_max}")
      endif()
    endif()
  endif()
  set(${variable} ${value} PARENT_SCOPE)
endfunction()

_qm_info_object(_qm_window Window "Width, Height, Resizable, MinimumWidth, MinimumHeight, FullScreen")
_qm_info_side(QM_WINDOW_WIDTH "${_qm_window}" Width 1024)
_qm_info_side(QM_WINDOW_HEIGHT "${_qm_window}" Height 768)
_qm_info_flag(QM_WINDOW_RESIZABLE "${_qm_window}" Window Resizable)
_qm_info_flag(QM_WINDOW_FULL_SCREEN "${_qm_window}" Window FullScreen)
foreach(side IN ITEMS Width Height)
  string(TOUPPER "${side}" upper)
  _qm_info_side(minimum "${_qm_window}" Minimum${side} ${QM_WINDOW_${upper}})
  if(minimum GREATER QM_WINDOW_${upper})
    _qm_game_error("${QM_INFO_FILE}" "\"Window\" › \"Minimum${side}\" is ${minimum}: no more than the page's ${side}, ${QM_WINDOW_${upper}}")
  endif()
  string(JSON type ERROR_VARIABLE error TYPE "${_qm_window}" Minimum${side})
  if(NOT error AND NOT QM_WINDOW_RESIZABLE)
    _qm_game_error("${QM_INFO_FILE}" "\"Window\" › \"Minimum${side}\" is given, but only a window with \"Resizable\": true has a size other than its page's")
  endif()
endforeach()

_qm_info_object(_qm_engine Engine "Threads, Storage")
_qm_info_flag(QM_ENGINE_THREADS "${_qm_engine}" Engine Threads)
_qm_info_flag(QM_ENGINE_STORAGE "${_qm_engine}" Engine Storage)

unset(_qm_window)
unset(_qm_engine)
unset(_qm_side_min)
unset(_qm_side_max)
