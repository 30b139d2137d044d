# info.json's "Origins": the servers beyond its own files that the game's page may connect to and
# load from, each an origin such as "https://api.example.com" or "http://127.0.0.1:8080". The
# entry is optional; without it the page reaches nothing outside its own files. The program
# builds the page's content security policy from the list (src/scheme/ContentSecurityPolicy.cpp
# keeps the same rule at run time). Included by GameFolder.cmake, with the info.json it read.
set(QM_ORIGINS)
string(JSON _qm_type ERROR_VARIABLE _qm_error TYPE "${_qm_info}" Origins)
if(NOT _qm_error)
  _qm_texts(QM_ORIGINS "${_qm_info}" "${QM_INFO_FILE}" Origins
    "^(https?|wss?)://([A-Za-z0-9][A-Za-z0-9.-]*|\\[[0-9A-Fa-f:.]+\\])(:[0-9]+)?$"
    "origins the page may reach, each a scheme (http, https, ws or wss), :// and a host with an optional port, with no path and no wildcard (https://api.example.com)")
  foreach(_qm_origin IN LISTS QM_ORIGINS)
    if(_qm_origin MATCHES ":([0-9]+)$")
      string(LENGTH "${CMAKE_MATCH_1}" _qm_digits)
      if(_qm_digits GREATER 5 OR CMAKE_MATCH_1 EQUAL 0 OR CMAKE_MATCH_1 GREATER 65535)
        _qm_game_error("${QM_INFO_FILE}" "\"Origins\" holds \"${_qm_origin}\": a port is a number from 1 to 65535")
      endif()
    endif()
  endforeach()
endif()
unset(_qm_type)
unset(_qm_error)
unset(_qm_origin)
unset(_qm_digits)
