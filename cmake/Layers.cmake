# The layers, and the build's refusal of an include that runs up them. Each folder of src/ may
# include its own headers and those of the folders listed for it, nothing else: its sources
# are compiled with an include root that holds only those folders (links into src/), so an
# include of a higher layer's header fails to compile. Bottom-up:
set(QM_LAYERS
  "common:common"
  "common/tools:common"
  # The menu model hands its standard actions to a front end through an interface of its own
  # (menus/StandardActionPerformer.h), which the seam's application only names.
  "menus:common menus"
  "platform:common platform"
  "scheme:common platform scheme"
  "updates/engine:common platform updates/engine"
  "updates/engine/tools:common platform updates/engine"
  "updates:common platform menus updates"
  "webhost:common platform scheme webhost"
  "automation:common platform scheme webhost automation"
  "app:common platform scheme menus updates webhost automation app"
  # The front end sees every layer: it is where they are put together.
  "ui/gtk:."
)

set(QM_LAYER_ROOTS ${CMAKE_BINARY_DIR}/layers)

# The include root of one layer: a folder holding links to the folders it may include.
function(_qm_layer_root variable layer folders)
  if(folders STREQUAL ".")
    set(${variable} ${PROJECT_SOURCE_DIR}/src PARENT_SCOPE)
    return()
  endif()
  string(REPLACE "/" "-" name "${layer}")
  set(root ${QM_LAYER_ROOTS}/${name})
  string(REPLACE " " ";" folders "${folders}")
  foreach(folder IN LISTS folders)
    # A folder inside another listed one comes with it.
    set(covered FALSE)
    foreach(other IN LISTS folders)
      if(NOT other STREQUAL folder AND folder MATCHES "^${other}/")
        set(covered TRUE)
      endif()
    endforeach()
    if(NOT covered AND NOT EXISTS ${root}/${folder})
      get_filename_component(parent ${root}/${folder} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
  set(${variable} ${root} PARENT_SCOPE)
endfunction()

# Gives each source of `target` that lies in src/ the include root of its folder's layer. Call it
# from the file that made the target: a source's properties belong to that file's folder.
function(qm_keep_layers target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR}/src ${path})
    get_filename_component(folder ${relative} DIRECTORY)
    set(found "")
    foreach(entry IN LISTS QM_LAYERS)
      string(REPLACE ":" ";" pair "${entry}")
      list(GET pair 0 layer)
      list(GET pair 1 folders)
      if(folder STREQUAL layer)
        _qm_layer_root(root "${layer}" "${folders}")
        set(found ${root})
      endif()
    endforeach()
    if(NOT found)
      message(FATAL_ERROR "${relative}: its folder has no place in the layers (cmake/Layers.cmake)")
    endif()
    set_source_files_properties(${source} PROPERTIES INCLUDE_DIRECTORIES ${found})
  endforeach()
endfunction()
