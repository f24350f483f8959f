# The window template is checked when the installer is built and compiled into it as constant
# tables (resources/window/compile_template.py), together with the installer's table of the
# handlers that the template binds: a template that the installer cannot run fails the build with
# its reason, and the installer carries no JSON parser.
set(TEMPLATE_DIR ${CMAKE_SOURCE_DIR}/resources/window)
set(TEMPLATE_OUT ${CMAKE_BINARY_DIR}/window_template)
set(TALLOWIN_WINDOW_TABLES_SOURCE ${TEMPLATE_OUT}/window_tables.cpp)
set(TALLOWIN_EVENT_HANDLERS_SOURCE ${TEMPLATE_OUT}/event_handlers.cpp)

# Make runs a command again for a changed input, not for changed arguments: the list of handlers
# that may be missing also goes into a file that the command depends on, rewritten only when the
# list changes.
file(CONFIGURE OUTPUT ${TEMPLATE_OUT}/handlers_not_yet_defined.txt CONTENT "${TALLOWIN_HANDLERS_NOT_YET_DEFINED}\n")
set(not_yet_defined "")
foreach(name ${TALLOWIN_HANDLERS_NOT_YET_DEFINED})
  list(APPEND not_yet_defined --not-yet-defined ${name})
endforeach()

# The template, the texts it names, and the installer's headers, where its handlers are declared.
file(GLOB template_inputs CONFIGURE_DEPENDS
  ${TEMPLATE_DIR}/*.json ${TEMPLATE_DIR}/*.txt ${CMAKE_SOURCE_DIR}/installer/*.h)
add_custom_command(OUTPUT ${TALLOWIN_WINDOW_TABLES_SOURCE} ${TALLOWIN_EVENT_HANDLERS_SOURCE}
  COMMAND ${TALLOWIN_PYTHON} ${TEMPLATE_DIR}/compile_template.py ${TEMPLATE_DIR}/template.json
          --installer-dir ${CMAKE_SOURCE_DIR}/installer ${not_yet_defined}
          --tables ${TALLOWIN_WINDOW_TABLES_SOURCE} --handlers ${TALLOWIN_EVENT_HANDLERS_SOURCE}
  DEPENDS ${TEMPLATE_DIR}/compile_template.py ${template_inputs} ${TEMPLATE_OUT}/handlers_not_yet_defined.txt
  COMMENT "Checking and compiling the window template"
  VERBATIM)
# Two libraries compile these sources: each waits for this one target, so that the command never
# runs twice at once in a parallel build.
add_custom_target(tallowin_window_template DEPENDS ${TALLOWIN_WINDOW_TABLES_SOURCE} ${TALLOWIN_EVENT_HANDLERS_SOURCE})
