# A game folder's own translations: <game>/translations/<lang>.json, one file per language
# (its name gettext's: fr, de, pt_BR, sr@latin), each entry optional:
#
#   {"Name": "…", "GenericName": "…", "Summary": "…", "Description": ["…", "…"],
#    "Keywords": ["…"], "Menus": {"New Game": "Nouvelle partie", …}}
#
# The desktop entry gets them as Name[fr]=, GenericName[fr]=, Comment[fr]= and Keywords[fr]=
# (QM_ENTRY_TRANSLATIONS, each line after a line break), the metainfo as xml:lang elements
# (QM_*_TRANSLATIONS_XML). The menu
# titles, and the summary that --help and the About window show, become a catalogue of the
# language (${CMAKE_BINARY_DIR}/game-po/<lang>.po) that po/CMakeLists.txt puts before the
# shell's own in the program's domain; QM_GAME_LANGUAGES lists those languages.
# Included by cmake/GameFolder.cmake, whose rules for each text hold here too.

set(QM_GAME_TRANSLATIONS_DIR "${QM_GAME}/translations")
set(QM_GAME_CATALOGUE_DIR "${CMAKE_BINARY_DIR}/game-po")
set(QM_GAME_LANGUAGES)
set(QM_ENTRY_TRANSLATIONS "")
set(QM_NAME_TRANSLATIONS_XML "")
set(QM_SUMMARY_TRANSLATIONS_XML "")
set(QM_DESCRIPTION_TRANSLATIONS_XML "")
# A check of the folder alone (cmake -P) reads and checks the translations and writes nothing.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  file(REMOVE_RECURSE "${QM_GAME_CATALOGUE_DIR}")
endif()

# A text as a PO file's quoted string.
function(_qm_po variable text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${variable} "\"${text}\"" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  file(GLOB _qm_translation_files "${QM_GAME_TRANSLATIONS_DIR}/*")
else()
  # A translation added or removed configures the build again.
  file(GLOB _qm_translation_files CONFIGURE_DEPENDS "${QM_GAME_TRANSLATIONS_DIR}/*")
  # And so does a translation edited.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_qm_translation_files})
endif()
list(SORT _qm_translation_files)
foreach(_qm_file IN LISTS _qm_translation_files)
  get_filename_component(_qm_name "${_qm_file}" NAME)
  if(NOT _qm_name MATCHES "^([a-z][a-z][a-z]?(_[A-Z][A-Z])?(@[a-z]+)?)\\.json$")
    _qm_game_error("${_qm_file}" "a translation is named after its language as gettext names it: fr.json, pt_BR.json")
  endif()
  set(_qm_language "${CMAKE_MATCH_1}")
  string(REPLACE "_" "-" _qm_tag "${_qm_language}")  # xml:lang is a BCP 47 tag
  _qm_read_json(_qm_translation "${_qm_file}")
  string(JSON _qm_count LENGTH "${_qm_translation}")
  set(_qm_keys)
  if(_qm_count GREATER 0)
    math(EXPR _qm_last "${_qm_count} - 1")
    foreach(_qm_index RANGE ${_qm_last})
      string(JSON _qm_key MEMBER "${_qm_translation}" ${_qm_index})
      if(NOT _qm_key MATCHES "^(Name|GenericName|Summary|Description|Keywords|Menus)$")
        _qm_game_error("${_qm_file}" "\"${_qm_key}\" is no translated text: a translation holds Name, GenericName, Summary, Description, Keywords and Menus")
      endif()
      list(APPEND _qm_keys ${_qm_key})
    endforeach()
  endif()
  set(_qm_po_entries "")

  if("Name" IN_LIST _qm_keys)
    _qm_text(_qm_value "${_qm_translation}" "${_qm_file}" Name "${_qm_line}"
      "the game's name in this language, one line")
    _qm_desktop(_qm_entry "${_qm_value}")
    _qm_xml(_qm_xml_text "${_qm_value}")
    string(APPEND QM_ENTRY_TRANSLATIONS "\nName[${_qm_language}]=${_qm_entry}")
    string(APPEND QM_NAME_TRANSLATIONS_XML "\n  <name xml:lang=\"${_qm_tag}\">${_qm_xml_text}</name>")
  endif()
  if("GenericName" IN_LIST _qm_keys)
    _qm_text(_qm_value "${_qm_translation}" "${_qm_file}" GenericName "${_qm_line}"
      "what kind of game it is, in this language, one line")
    _qm_desktop(_qm_entry "${_qm_value}")
    string(APPEND QM_ENTRY_TRANSLATIONS "\nGenericName[${_qm_language}]=${_qm_entry}")
  endif()
  if("Summary" IN_LIST _qm_keys)
    _qm_text(_qm_value "${_qm_translation}" "${_qm_file}" Summary "${_qm_line}"
      "one line that says what the game is, in this language")
    if(_qm_value MATCHES "\\\\$")
      _qm_game_error("${_qm_file}" "\"Summary\" is \"${_qm_value}\": it must not end in \\")
    endif()
    _qm_desktop(_qm_entry "${_qm_value}")
    _qm_xml(_qm_xml_text "${_qm_value}")
    string(APPEND QM_ENTRY_TRANSLATIONS "\nComment[${_qm_language}]=${_qm_entry}")
    string(APPEND QM_SUMMARY_TRANSLATIONS_XML
      "\n  <summary xml:lang=\"${_qm_tag}\">${_qm_xml_text}</summary>")
    _qm_po(_qm_id "${QM_SUMMARY}")
    _qm_po(_qm_string "${_qm_value}")
    string(APPEND _qm_po_entries "msgid ${_qm_id}\nmsgstr ${_qm_string}\n\n")
  endif()
  if("Description" IN_LIST _qm_keys)
    _qm_texts(_qm_paragraphs "${_qm_translation}" "${_qm_file}" Description "${_qm_line}"
      "the description's paragraphs in this language, each one text without line breaks")
    string(JSON _qm_count LENGTH "${_qm_translation}" Description)
    if(_qm_count GREATER 0)
      math(EXPR _qm_last "${_qm_count} - 1")
      foreach(_qm_index RANGE ${_qm_last})
        string(JSON _qm_value GET "${_qm_translation}" Description ${_qm_index})
        _qm_xml(_qm_xml_text "${_qm_value}")
        string(APPEND QM_DESCRIPTION_TRANSLATIONS_XML
          "\n    <p xml:lang=\"${_qm_tag}\">${_qm_xml_text}</p>")
      endforeach()
    endif()
  endif()
  if("Keywords" IN_LIST _qm_keys)
    _qm_texts(_qm_words "${_qm_translation}" "${_qm_file}" Keywords "^[^;${_qm_controls}]+$"
      "words people search for in this language, without ;")
    set(_qm_entry "")
    string(JSON _qm_count LENGTH "${_qm_translation}" Keywords)
    if(_qm_count GREATER 0)
      math(EXPR _qm_last "${_qm_count} - 1")
      foreach(_qm_index RANGE ${_qm_last})
        string(JSON _qm_value GET "${_qm_translation}" Keywords ${_qm_index})
        _qm_desktop(_qm_value "${_qm_value}")
        string(APPEND _qm_entry "${_qm_value};")
      endforeach()
      string(APPEND QM_ENTRY_TRANSLATIONS "\nKeywords[${_qm_language}]=${_qm_entry}")
    endif()
  endif()
  if("Menus" IN_LIST _qm_keys)
    string(JSON _qm_type TYPE "${_qm_translation}" Menus)
    if(NOT _qm_type STREQUAL "OBJECT")
      _qm_game_error("${_qm_file}" "\"Menus\" must map each menu title, as the game's menus give it, to its translation")
    endif()
    string(JSON _qm_count LENGTH "${_qm_translation}" Menus)
    if(_qm_count GREATER 0)
      math(EXPR _qm_last "${_qm_count} - 1")
      foreach(_qm_index RANGE ${_qm_last})
        string(JSON _qm_key MEMBER "${_qm_translation}" Menus ${_qm_index})
        string(JSON _qm_type TYPE "${_qm_translation}" Menus "${_qm_key}")
        string(JSON _qm_value GET "${_qm_translation}" Menus "${_qm_key}")
        if(NOT _qm_key MATCHES "${_qm_line}" OR NOT _qm_type STREQUAL "STRING"
           OR NOT _qm_value MATCHES "${_qm_line}")
          _qm_game_error("${_qm_file}" "\"Menus\" holds \"${_qm_key}\": each title and its translation is one line of text")
        endif()
        _qm_po(_qm_id "${_qm_key}")
        _qm_po(_qm_string "${_qm_value}")
        string(APPEND _qm_po_entries "msgid ${_qm_id}\nmsgstr ${_qm_string}\n\n")
      endforeach()
    endif()
  endif()

  if(NOT _qm_po_entries STREQUAL "" AND NOT CMAKE_SCRIPT_MODE_FILE)
    list(APPEND QM_GAME_LANGUAGES ${_qm_language})
    string(REPLACE "\\" "\\\\" _qm_team "${QM_VENDOR}")
    string(REPLACE "\"" "\\\"" _qm_team "${_qm_team}")
    file(WRITE "${QM_GAME_CATALOGUE_DIR}/${_qm_language}.po"
      "msgid \"\"\nmsgstr \"\"\n\"Project-Id-Version: ${QM_PROGRAM_NAME} ${QM_DISPLAY_VERSION}\\n\"\n"
      "\"PO-Revision-Date: ${QM_RELEASE_DATE} 00:00+0000\\n\"\n"
      "\"Last-Translator: ${_qm_team} <${QM_CONTACT_ADDRESS}>\\n\"\n"
      "\"Language-Team: ${_qm_team} <${QM_CONTACT_ADDRESS}>\\n\"\n"
      "\"Language: ${_qm_language}\\n\"\n"
      "\"MIME-Version: 1.0\\n\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\"Content-Transfer-Encoding: 8bit\\n\"\n\n${_qm_po_entries}")
  endif()
endforeach()
unset(_qm_translation_files)
unset(_qm_translation)
unset(_qm_po_entries)
