# Checks the layering of src/: each folder includes only the folders below it,
# and the widgets never write the core's state behind its commands.
# Run: cmake -DSRC=<src folder> -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)

# What each folder may include besides itself, from the bottom up. The core
# (Qt Core only) first; then the Linux backends, the widgets and the
# executables. Nothing of the core includes platform/, ui/ or app/.
set(allowed_base "")
set(allowed_host "base")
set(allowed_trace "base;host")
set(allowed_setup "base")
set(allowed_labels "base")
set(allowed_calendar "base;host;trace;setup")
set(allowed_engine "${allowed_calendar};calendar")
set(allowed_fieldbus "${allowed_engine};engine")
set(allowed_files "base;host;trace;setup;calendar")
set(allowed_tester "${allowed_engine};engine")
set(allowed_session "${allowed_engine};engine;labels;files;tester")
set(allowed_scenario "${allowed_session};session")
set(allowed_cli "${allowed_fieldbus};fieldbus")
set(core "${allowed_session};session;fieldbus")

set(allowed_platform/port "base;host")
set(allowed_platform/sound "base;host")
set(allowed_platform/qt "base;host")
set(allowed_platform/net "${allowed_cli};cli")

# The widgets: the core but cli/ and scenario/; never a backend (the window's
# parts that need one are in app/zendrell). Inside ui/:
# main_window -> pages, trace -> dialogs -> widgets.
set(allowed_ui/widgets "${core}")
set(allowed_ui/dialogs "${core};ui/widgets")
set(allowed_ui/pages "${core};ui/widgets;ui/dialogs")
set(allowed_ui/trace "${core};ui/widgets;ui/dialogs")
set(allowed_ui "${core};ui/widgets;ui/dialogs;ui/pages;ui/trace")

set(platform "platform/port;platform/sound;platform/qt;platform/net")
set(allowed_app/services "${core};${platform}")
set(allowed_app/zendrell-run "${core};cli;${platform};app/services")
set(allowed_app/zendrell-check "${core};cli;scenario;app/zendrell-run")
set(allowed_app/zendrell-port "${core};cli;platform/port")
set(allowed_app/zendrell "${core};cli;${platform};ui;ui/widgets;ui/dialogs;ui/pages;ui/trace;app/services")

set(failures 0)
file(GLOB_RECURSE all_sources RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp)
set(folders)
foreach(source IN LISTS all_sources)
  get_filename_component(folder ${source} DIRECTORY)
  list(APPEND folders ${folder})
endforeach()
list(REMOVE_DUPLICATES folders)
foreach(folder IN LISTS folders)
  if(NOT DEFINED allowed_${folder})
    message(SEND_ERROR "src/${folder}: no layer is defined for this folder")
    math(EXPR failures "${failures} + 1")
    continue()
  endif()
  file(GLOB sources ${SRC}/${folder}/*.h ${SRC}/${folder}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^#include \"[a-z_-]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"(.*)/[^/]*\".*" "\\1" target "${line}")
      if(NOT target STREQUAL folder AND NOT target IN_LIST allowed_${folder})
        file(RELATIVE_PATH shown ${SRC} ${source})
        message(SEND_ERROR "${shown}: includes ${target}/, which src/${folder} may not use")
        math(EXPR failures "${failures} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

# The window reads the core's state and calls its commands; it never takes the
# handles that write the state.
file(GLOB_RECURSE ui_sources ${SRC}/ui/*.h ${SRC}/ui/*.cpp)
foreach(source IN LISTS ui_sources)
  file(STRINGS ${source} writes REGEX "(mutableState|mutableLog|setupModel)\\(")
  if(writes)
    file(RELATIVE_PATH shown ${SRC} ${source})
    message(SEND_ERROR "${shown}: writes the core's state directly: ${writes}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} layering fault(s)")
endif()
message(STATUS "layers: every include runs downward")
